/*
 * Carries out commands on the window the call came from and answers through the call's responder.
 * calling_window has already rejected the call when it returns null, so the commands just return
 * then. focus_lock sets the shared flag FOCUS_LOCKED, and fullscreen_set obeys it.
 */
#include "lib/window_commands.hpp"

#include "framework/args.hpp"
#include "framework/webview.hpp"
#include "framework/window.hpp"
#include "lib/flags.hpp"

namespace lumor {
namespace {

std::shared_ptr<fw::Window> calling_window(fw::Invoke& call) {
  auto window = call.webview ? call.webview->window() : nullptr;
  if (!window) call.responder.reject("current webview is not a WebviewWindow");
  return window;
}

}  // namespace

void focus_lock(fw::Invoke& call) {
  auto window = calling_window(call);
  if (!window) return;
  auto on = fw::required_arg<bool>(call, "on");
  if (!on) return;
  // The flag changes before the window does, and a failing step below does not set it back.
  FOCUS_LOCKED.exchange(*on);
  // The first step that fails ends the command; the steps before it stay done.
  for (auto step : {+[](fw::Window& w, bool v) { return w.set_always_on_top(v); },
                    +[](fw::Window& w, bool v) { return w.set_fullscreen(v); },
                    +[](fw::Window& w, bool v) { return w.set_minimizable(!v); },
                    +[](fw::Window& w, bool v) { return w.set_closable(!v); }}) {
    if (auto status = step(*window, *on); !status) return call.responder.reject(status.error());
  }
  // Only locking brings the window forward. It is restored before it is given the focus, and a
  // failed is_minimized query counts as not minimized.
  if (*on) {
    auto minimized = window->is_minimized();
    if (minimized && minimized.value())
      if (auto status = window->unminimize(); !status) return call.responder.reject(status.error());
    if (auto status = window->set_focus(); !status) return call.responder.reject(status.error());
  }
  call.responder.resolve(nullptr);
}

void fullscreen_get(fw::Invoke& call) {
  auto window = calling_window(call);
  if (!window) return;
  auto state = window->is_fullscreen();
  // A failed query is answered with false rather than rejected.
  call.responder.resolve(state && state.value());
}

void fullscreen_set(fw::Invoke& call) {
  auto window = calling_window(call);
  if (!window) return;
  auto on = fw::required_arg<bool>(call, "on");
  if (!on) return;
  // A locked window leaves full screen only through the focus lock.
  if (!*on && FOCUS_LOCKED.load()) return call.responder.resolve(nullptr);
  // Reached when turning full screen on, locked or not, and when turning it off without the lock.
  if (auto status = window->set_fullscreen(*on); !status) return call.responder.reject(status.error());
  call.responder.resolve(nullptr);
}

}  // namespace lumor
