#include "lib/file_name_filter.hpp"

#include <cstddef>

namespace lumor {
namespace {

constexpr std::size_t max_kept = 80;

bool kept(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.' || c == '_';
}

}  // namespace

// Every byte of a non-ASCII character is above 127, so dropping bytes drops whole characters.
std::string filter_file_name(std::string_view name, std::string_view fallback) {
  std::string suggested;
  for (const char c : name) {
    if (suggested.size() == max_kept) break;
    if (kept(c)) suggested += c;
  }
  if (suggested.empty() || suggested.front() == '.') return std::string(fallback);
  return suggested;
}

}  // namespace lumor
