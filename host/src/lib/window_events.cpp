/*
 * Reacts to window events according to two shared flags. FOCUS_LOCKED comes first: a locked window
 * is pulled back and its close refused, leaving a waiting install untouched.
 */
#include "lib/window_events.hpp"

#include <cstdlib>
#include <thread>

#include "lib/flags.hpp"

namespace lumor {

void close_watchdog(fw::AppHandle app, std::chrono::milliseconds delay) {
  std::this_thread::sleep_for(delay);
  app.exit(0);
}

void on_window_event(const fw::AppHandle& app, const std::shared_ptr<fw::Window>& window, fw::WindowEvent& event) {
  using Kind = fw::WindowEvent::Kind;
  if (FOCUS_LOCKED.load()) {
    if (event.kind == Kind::focused && !event.focused) {
      app.emit("focus-left", nullptr);
      (void)window->unminimize();
      (void)window->set_focus();
    } else if (event.kind == Kind::close_requested) {
      event.close->prevent_close();
    }
  }
  if (event.kind != Kind::close_requested) return;
  if (FOCUS_LOCKED.load()) return;
  // exchange clears the flag while reading it, so one close is turned into an install and the next
  // goes through. The detached thread ends the app if the install has not done so within 20
  // seconds.
  if (INSTALL_ON_CLOSE.exchange(false)) {
    event.close->prevent_close();
    app.emit("update-install-on-close", nullptr);
    try {
      std::thread(close_watchdog, app, std::chrono::milliseconds(std::chrono::seconds(20))).detach();
    } catch (const std::system_error&) {
      // Without a watchdog the page's install step still ends the app; a second close closes it.
    }
  }
}

}  // namespace lumor
