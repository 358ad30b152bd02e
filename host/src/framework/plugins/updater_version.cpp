#include "framework/plugins/updater_version.hpp"

#include <charconv>

namespace lumor::fw {

std::optional<Version> parse_version(std::string_view text) {
  Version version{};
  for (std::size_t part = 0; part < version.size(); ++part) {
    const bool last = part + 1 == version.size();
    const auto end = last ? text.size() : text.find('.');
    if (end == std::string_view::npos) return std::nullopt;
    const auto digits = text.substr(0, end);
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
    const auto [rest, error] = std::from_chars(digits.data(), digits.data() + digits.size(), version[part]);
    // A part above 4294967295 does not fit and is refused, not wrapped.
    if (error != std::errc() || rest != digits.data() + digits.size()) return std::nullopt;
    if (!last) text.remove_prefix(end + 1);
  }
  return version;
}

}  // namespace lumor::fw
