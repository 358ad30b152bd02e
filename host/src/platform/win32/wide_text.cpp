/*
 * Converts UTF-16 to UTF-8 in two calls, the first measuring and the second filling a string of
 * that size.
 */
#include "platform/win32/wide_text.hpp"

#include <windows.h>

namespace lumor::platform {

std::optional<std::string> utf8_from_wide(std::wstring_view wide) {
  // WideCharToMultiByte fails on a length of zero, which would make empty text look invalid.
  if (wide.empty()) return std::string();
  const int length = static_cast<int>(wide.size());
  const int bytes = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide.data(), length,
                                        nullptr, 0, nullptr, nullptr);
  if (bytes <= 0) return std::nullopt;
  std::string text(static_cast<std::size_t>(bytes), '\0');
  WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide.data(), length, text.data(), bytes,
                      nullptr, nullptr);
  return text;
}

}  // namespace lumor::platform
