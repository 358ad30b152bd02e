#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace lumor::platform {

// UTF-16 to UTF-8; nothing when the text holds an unpaired surrogate.
std::optional<std::string> utf8_from_wide(std::wstring_view wide);

}  // namespace lumor::platform
