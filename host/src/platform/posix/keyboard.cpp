#include "platform/keyboard.hpp"

namespace lumor::platform {

// X11 and Wayland give an ordinary program no desktop-wide hook; the window side of the
// focus lock stays in force on its own.
bool run_keyboard_hook(const std::atomic<bool>&) { return false; }

}  // namespace lumor::platform
