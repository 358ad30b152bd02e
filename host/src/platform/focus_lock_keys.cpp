/*
 * Judges one key event without keeping state between calls. The Windows and menu keys are
 * swallowed on their own, Tab and F4 only with Alt, and Escape with Alt or Ctrl, so plain typing
 * and Ctrl+Tab pass.
 */
#include "platform/keyboard.hpp"

namespace lumor::platform {
namespace {
constexpr std::uint32_t vk_tab = 0x09;
constexpr std::uint32_t vk_escape = 0x1B;
constexpr std::uint32_t vk_lwin = 0x5B;
constexpr std::uint32_t vk_rwin = 0x5C;
constexpr std::uint32_t vk_apps = 0x5D;
constexpr std::uint32_t vk_f4 = 0x73;
}  // namespace

KeyVerdict focus_lock_key_verdict(KeyEvent key, bool ctrl_down) noexcept {
  bool swallow = false;
  switch (key.virtual_key) {
    case vk_lwin:
    case vk_rwin:
    case vk_apps:
      swallow = true;
      break;
    case vk_tab:
    case vk_f4:
      swallow = key.alt_down;
      break;
    case vk_escape:
      swallow = key.alt_down || ctrl_down;
      break;
    default:
      break;
  }
  return swallow ? KeyVerdict::swallow : KeyVerdict::pass;
}

}  // namespace lumor::platform
