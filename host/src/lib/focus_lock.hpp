#pragma once
// The keyboard half of the focus lock: a desktop-wide hook swallowing task-switching keys.

namespace lumor {

// Body of the keyboard thread; returns at once, silently, where no hook can be installed.
void focus_lock_thread();

}  // namespace lumor
