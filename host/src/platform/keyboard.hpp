#pragma once
// The system-wide low-level keyboard hook and the focus lock's key decision.
#include <atomic>
#include <cstdint>

namespace lumor::platform {

struct KeyEvent {
  std::uint32_t virtual_key = 0;  // Windows virtual-key code
  bool alt_down = false;          // LLKHF_ALTDOWN of the event
};

enum class KeyVerdict { pass, swallow };

// Whether the focus lock swallows this key: the task-switching keys of the desktop.
// Pure and allocation-free; both platforms and the tests share it.
KeyVerdict focus_lock_key_verdict(KeyEvent key, bool ctrl_down) noexcept;

// Installs a low-level keyboard hook for the whole desktop and runs its message loop on the
// calling thread. While `focus_locked` is set, every key for which `focus_lock_key_verdict`
// answers swallow is swallowed; otherwise keys go on to the next hook. Returns true when the
// message loop ends (quit message or error), false at once when the hook cannot be installed
// (always on Linux, or while another thread of this process runs the hook).
bool run_keyboard_hook(const std::atomic<bool>& focus_locked);

}  // namespace lumor::platform
