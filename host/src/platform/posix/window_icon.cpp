/*
 * Makes a square icon from RGBA bytes linked into the program. Their count must be side * side *
 * 4, so a side of 32 would need 4096 bytes; any other count is an error.
 */
#include "platform/window_icon.hpp"

#include <cstddef>
#include <string>

// The picture's RGBA bytes, put in by window_icon_rgba.S.
extern "C" const std::uint8_t lumor_window_icon_rgba[];
// Only the address matters: it marks the end of the picture.
extern "C" const std::uint8_t lumor_window_icon_rgba_end[];

namespace lumor::platform {

fw::Result<fw::Icon> window_icon() {
  constexpr std::uint32_t side = LUMOR_WINDOW_ICON_SIZE;
  const auto size = static_cast<std::size_t>(lumor_window_icon_rgba_end - lumor_window_icon_rgba);
  if (size != std::size_t{side} * side * 4) return fw::Error{"the built-in icon has " + std::to_string(size) + " bytes"};
  return fw::Icon{side, side, {lumor_window_icon_rgba, lumor_window_icon_rgba_end}};
}

}  // namespace lumor::platform
