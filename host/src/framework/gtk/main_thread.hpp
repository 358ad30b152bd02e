#pragma once
// The GTK main loop's thread: GTK and WebKit objects are touched only there.
#include <functional>

namespace lumor::fw::gtk {

// Called once on the thread that will run the main loop.
void remember_main_thread();
bool on_main_thread();
// Queues `work` for the main loop; callable from any thread, also from the main thread itself
// (the work then runs later, never inside the caller).
void run_on_main(std::function<void()> work);

}  // namespace lumor::fw::gtk
