/*
 * Loads the executable's icon at the system's large-icon size and hands its pixels over as RGBA.
 * The icon is split into its bitmaps, the colour bitmap is read as BGRA, and the red and blue
 * bytes are then swapped in place.
 */
#include "platform/window_icon.hpp"

#include <windows.h>

#include <utility>
#include <string>

namespace lumor::platform {
namespace {

constexpr int icon_group = 32512;

// Reads the last error itself, so it has to run before another system call can overwrite it.
std::string failed(const char* call) { return std::string(call) + " failed with error " + std::to_string(GetLastError()); }

// A bitmap's pixels as 32-bit BGRA, top row first.
bool read_pixels(HBITMAP bitmap, int width, int height, std::vector<std::uint8_t>& out) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  // A negative height asks for the top row first; a positive one would give the picture upside
  // down.
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  out.assign(std::size_t(width) * height * 4, 0);
  HDC screen = GetDC(nullptr);
  const int rows = GetDIBits(screen, bitmap, 0, height, out.data(), &info, DIB_RGB_COLORS);
  ReleaseDC(nullptr, screen);
  return rows == height;
}

}  // namespace

fw::Result<fw::Icon> window_icon() {
  int width = GetSystemMetrics(SM_CXICON);
  int height = GetSystemMetrics(SM_CYICON);
  if (width <= 0) width = 32;
  if (height <= 0) height = 32;
  auto icon = static_cast<HICON>(
      LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(icon_group), IMAGE_ICON, width, height, LR_DEFAULTCOLOR));
  if (!icon) return fw::Error{failed("LoadImageW")};
  ICONINFO parts{};
  const bool split = GetIconInfo(icon, &parts);
  // The message is built before DestroyIcon, which may change the last error.
  const auto error = split ? std::string() : failed("GetIconInfo");
  DestroyIcon(icon);
  if (!split) return fw::Error{error};
  // GetIconInfo creates both bitmaps for the caller, so they outlive the icon and are deleted here
  // on every return below.
  struct Bitmaps {
    ICONINFO& parts;
    ~Bitmaps() {
      if (parts.hbmColor) DeleteObject(parts.hbmColor);
      if (parts.hbmMask) DeleteObject(parts.hbmMask);
    }
  } owned{parts};
  // A monochrome icon has only a mask bitmap, which holds both of its halves.
  if (!parts.hbmColor) return fw::Error{"monochrome icons are not supported"};

  BITMAP shape{};
  if (!GetObjectW(parts.hbmColor, sizeof shape, &shape)) return fw::Error{failed("GetObjectW")};
  fw::Icon out{static_cast<std::uint32_t>(shape.bmWidth), static_cast<std::uint32_t>(shape.bmHeight), {}};
  if (!read_pixels(parts.hbmColor, shape.bmWidth, shape.bmHeight, out.rgba)) return fw::Error{failed("GetDIBits")};
  // The group holds 32-bit images only, so the colour bitmap carries the alpha.
  for (std::size_t i = 0; i < out.rgba.size(); i += 4) std::swap(out.rgba[i], out.rgba[i + 2]);
  return out;
}

}  // namespace lumor::platform
