#pragma once
// Release numbers of the form major.minor.patch, compared part by part as numbers.
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace lumor::fw {

using Version = std::array<std::uint32_t, 3>;

// Nothing unless the text is exactly three dot-separated runs of digits.
std::optional<Version> parse_version(std::string_view text);

}  // namespace lumor::fw
