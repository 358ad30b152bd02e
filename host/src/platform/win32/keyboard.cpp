#include "platform/keyboard.hpp"

#include <windows.h>

namespace lumor::platform {
namespace {

// The system calls a low-level hook on the thread that installed it, so the flag is set once
// by that thread before installing and only read afterwards. One hook per process.
std::atomic<bool> hook_taken{false};
const std::atomic<bool>* hook_focus_locked = nullptr;

// Runs for every key of the desktop while the system waits: one atomic load, one key-state
// query and a few comparisons; it allocates nothing and takes no lock.
LRESULT CALLBACK focus_lock_hook(int code, WPARAM message, LPARAM record) {
  if (code == HC_ACTION && hook_focus_locked->load()) {
    const auto* event = reinterpret_cast<const KBDLLHOOKSTRUCT*>(record);
    const KeyEvent key{event->vkCode, (event->flags & LLKHF_ALTDOWN) != 0};
    const bool ctrl_down = (GetAsyncKeyState(VK_CONTROL) & 0x8000) != 0;
    if (focus_lock_key_verdict(key, ctrl_down) == KeyVerdict::swallow) return 1;
  }
  return CallNextHookEx(nullptr, code, message, record);
}

}  // namespace

bool run_keyboard_hook(const std::atomic<bool>& focus_locked) {
  if (hook_taken.exchange(true)) return false;
  hook_focus_locked = &focus_locked;
  HHOOK hook = SetWindowsHookExW(WH_KEYBOARD_LL, focus_lock_hook, GetModuleHandleW(nullptr), 0);
  if (!hook) {
    hook_taken = false;
    return false;
  }
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
  }
  // The thread may live on without pumping messages; a hook left behind would stall every key.
  UnhookWindowsHookEx(hook);
  hook_taken = false;
  return true;
}

}  // namespace lumor::platform
