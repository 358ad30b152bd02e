/*
 * Sends window events straight into the app core and checks how two global flags steer the
 * reaction. FOCUS_LOCKED pulls a window back when it loses focus and blocks closing;
 * INSTALL_ON_CLOSE turns one unlocked close into an install event. Listeners must be registered
 * before the event is sent, or delivered_events has nothing to show. The flags are set before each
 * event, because the handler reads them when it runs.
 */
#include <thread>

#include "app_fixture.hpp"
#include "lib/window_events.hpp"

namespace lumor::testing {
namespace {

enum class Happening { focus_lost, focus_gained, close };

struct Case {
  bool locked;
  bool armed;
  Happening happening;
  bool close_prevented;
  std::vector<std::string> events;
  std::vector<std::string> window_calls;
  bool armed_after;
};

// Readable and the same in every build (the default would print the bytes), e.g. "Locked_Armed_Close".
std::string case_name(const Case& c) {
  const char* happening = c.happening == Happening::close        ? "Close"
                          : c.happening == Happening::focus_lost ? "FocusLost"
                                                                 : "FocusGained";
  return std::string(c.locked ? "Locked" : "Unlocked") + (c.armed ? "_Armed_" : "_Clear_") + happening;
}
// GoogleTest finds this overload by its name and uses it to print the parameter.
void PrintTo(const Case& c, std::ostream* out) { *out << case_name(c); }

class WindowEvents : public AppFixture, public ::testing::WithParamInterface<Case> {};

TEST_P(WindowEvents, FollowTheLockAndTheInstallFlag) {
  const auto& c = GetParam();
  listen("focus-left", 1);
  listen("update-install-on-close", 2);
  FOCUS_LOCKED = c.locked;
  INSTALL_ON_CLOSE = c.armed;

  fw::CloseRequest close;
  fw::WindowEvent event{fw::WindowEvent::Kind::focused};
  // The event holds a pointer to close, and the handler reports a refused close through it, so
  // close must outlive the call.
  if (c.happening == Happening::close) event = {fw::WindowEvent::Kind::close_requested, false, &close};
  else event.focused = c.happening == Happening::focus_gained;
  handle().core().handle_window_event(backend->window("main"), event);

  EXPECT_EQ(close.prevented(), c.close_prevented);
  EXPECT_EQ(delivered_events(), c.events);
  EXPECT_EQ(window().log, c.window_calls);
  EXPECT_EQ(INSTALL_ON_CLOSE.load(), c.armed_after);
}

using H = Happening;
// With the lock on, a close is prevented without an event and an armed flag stays armed. With the
// lock off and the flag armed, the close is prevented once, the install event goes out and the
// flag is cleared. Losing focus leaves the flag alone in both states.
INSTANTIATE_TEST_SUITE_P(
    LockInstallEvent, WindowEvents,
    ::testing::Values(
        Case{true, false, H::focus_lost, false, {"focus-left"}, {"unminimize()", "set_focus()"}, false},
        Case{true, true, H::focus_lost, false, {"focus-left"}, {"unminimize()", "set_focus()"}, true},
        Case{true, false, H::focus_gained, false, {}, {}, false},
        Case{true, false, H::close, true, {}, {}, false},
        Case{true, true, H::close, true, {}, {}, true},
        Case{false, false, H::focus_lost, false, {}, {}, false},
        Case{false, true, H::focus_lost, false, {}, {}, true},
        Case{false, false, H::close, false, {}, {}, false},
        Case{false, true, H::close, true, {"update-install-on-close"}, {}, false}),
    [](const ::testing::TestParamInfo<Case>& info) { return case_name(info.param); });

TEST_F(WindowEvents, FailedWindowStepsDoNotStopTheOthers) {
  listen("focus-left", 1);
  FOCUS_LOCKED = true;
  // The first window step is made to fail. The log must still show set_focus() after it, and the
  // event must still be delivered.
  window().failures["unminimize"] = "no";
  fw::WindowEvent event{fw::WindowEvent::Kind::focused, false};
  handle().core().handle_window_event(backend->window("main"), event);
  EXPECT_EQ(window().log, (std::vector<std::string>{"unminimize()", "set_focus()"}));
  EXPECT_EQ(delivered_events(), std::vector<std::string>{"focus-left"});
}

TEST_F(WindowEvents, ArmedFlagWaitsForTheFirstCloseWithTheLockOff) {
  listen("update-install-on-close", 2);
  FOCUS_LOCKED = true;
  INSTALL_ON_CLOSE = true;
  // A fresh CloseRequest is made for each attempt, so a refusal from one close cannot carry over
  // to the next.
  auto close_once = [&] {
    fw::CloseRequest close;
    fw::WindowEvent event{fw::WindowEvent::Kind::close_requested, false, &close};
    handle().core().handle_window_event(backend->window("main"), event);
    return close.prevented();
  };
  EXPECT_TRUE(close_once());
  FOCUS_LOCKED = false;
  // This close is held back by the install flag and no longer by the lock. It also clears the
  // flag, which lets the next one through.
  EXPECT_TRUE(close_once());
  EXPECT_EQ(delivered_events(), std::vector<std::string>{"update-install-on-close"});
  EXPECT_FALSE(close_once());  // a second close inside the closing phase goes through
}

TEST_F(WindowEvents, WatchdogEndsTheAppWithZero) {
  // The wait is a parameter, so the test needs only 5 ms. The exit code is read as soon as the
  // call returns.
  close_watchdog(handle(), std::chrono::milliseconds(5));
  EXPECT_EQ(backend->exit_code(), 0);
}

}  // namespace
}  // namespace lumor::testing
