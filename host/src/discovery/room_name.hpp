#pragma once
// Class names as they go on the air: at most 20 code points and no control characters.
#include <cstddef>
#include <string>
#include <string_view>

namespace lumor::discovery {

inline constexpr std::size_t MAX_ROOM_NAME_LENGTH = 20;

// Trims Unicode white space, then drops U+0000..U+001F and U+007F..U+009F, then keeps the first
// 20 code points. The page cleans with the same steps in the same order.
std::string clean_room_name(std::string_view text);

// What a receiver accepts unchanged: at most 20 code points, none of them a control character.
bool is_announced_room_name(std::string_view text);

}  // namespace lumor::discovery
