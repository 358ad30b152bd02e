/*
 * Runs the platform's keyboard hook with the process-wide FOCUS_LOCKED flag.
 */
#include "lib/focus_lock.hpp"

#include "lib/flags.hpp"
#include "platform/keyboard.hpp"

namespace lumor {

void focus_lock_thread() { platform::run_keyboard_hook(FOCUS_LOCKED); }

}  // namespace lumor
