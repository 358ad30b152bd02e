#pragma once
#include <string_view>

namespace lumor::discovery {

// The shown form XXXX-XXXX exactly: capitals and digits of the room-code alphabet (no I, L, O,
// U), the dash fifth. Nothing is normalised, so small letters are refused.
bool is_room_code(std::string_view text);

}  // namespace lumor::discovery
