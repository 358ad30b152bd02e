/*
 * Drives the host and plugin commands through the dispatcher of a complete app on the headless
 * backend and compares the exact answers. Besides the answer, the tests look at what a command
 * left behind: the two global flags, the recording window's log of calls, and the backend's lists
 * of notifications and opened addresses. The fixture resets the flags around each test, and the
 * window's failures table makes a chosen step fail. Refusals have three forms, which the tests
 * keep apart: command not found, not allowed by ACL, and invalid arguments.
 */
#include "app_fixture.hpp"

namespace lumor::testing {
namespace {

using Commands = AppFixture;

Answer rejected(const std::string& text) { return {false, text}; }
Answer resolved(Json value) { return {true, std::move(value)}; }

// Returns nothing because ASSERT_TRUE needs a void function. A failed assertion leaves only this
// helper, before the empty optional is read, and the calling test goes on.
void expect_answer(const std::optional<Answer>& got, const Answer& want) {
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(got->resolved, want.resolved);
  EXPECT_EQ(got->value, want.value);
}

// Tries other letter case, a trailing space and a bare prefix. Each call carries a valid `on`, so
// a loose match would set the flag and be noticed.
TEST_F(Commands, NamesMatchByteForByte) {
  for (std::string name : {"Focus_lock", "focus_lock ", "FULLSCREEN_GET", "classroom"})
    expect_answer(call(name, {{"on", true}}), rejected("Command " + name + " not found"));
  EXPECT_FALSE(FOCUS_LOCKED.load());
}

TEST_F(Commands, FocusLockWithoutArgumentsIsRefusedAndLeavesTheFlag) {
  expect_answer(call("focus_lock"),
                rejected("invalid args `on` for command `focus_lock`: command focus_lock missing required key on"));
  EXPECT_FALSE(FOCUS_LOCKED.load());
  // An empty log shows that the arguments are decoded before the window is touched.
  EXPECT_TRUE(window().log.empty());
}

TEST_F(Commands, ANullForARequiredArgumentIsAWrongTypeNotAMissingKey) {
  const auto refused = call("focus_lock", {{"on", nullptr}});
  ASSERT_TRUE(refused && !refused->resolved);
  const auto text = refused->value.get<std::string>();
  EXPECT_TRUE(text.starts_with("invalid args `on` for command `focus_lock`: ")) << text;
  EXPECT_EQ(text.find("missing required key"), std::string::npos) << text;
  EXPECT_FALSE(FOCUS_LOCKED.load());
  EXPECT_TRUE(window().log.empty());
}

// The log fixes the order: the window is made full screen and its buttons are disabled before it
// is restored and focused. Unlocking undoes the first four steps in the same order and neither
// restores nor focuses the window.
TEST_F(Commands, FocusLockRunsItsStepsInOrder) {
  window().minimized = true;
  expect_answer(call("focus_lock", {{"on", true}}), resolved(nullptr));
  EXPECT_TRUE(FOCUS_LOCKED.load());
  EXPECT_EQ(window().log, (std::vector<std::string>{"set_always_on_top(true)", "set_fullscreen(true)",
                                                    "set_minimizable(false)", "set_closable(false)", "unminimize()",
                                                    "set_focus()"}));
  // Cleared so that the next comparison sees the unlocking steps alone.
  window().log.clear();
  expect_answer(call("focus_lock", {{"on", false}}), resolved(nullptr));
  EXPECT_FALSE(FOCUS_LOCKED.load());
  EXPECT_EQ(window().log, (std::vector<std::string>{"set_always_on_top(false)", "set_fullscreen(false)",
                                                    "set_minimizable(true)", "set_closable(true)"}));
}

TEST_F(Commands, FocusLockStopsAtTheFirstFailingStep) {
  window().failures["set_always_on_top"] = "keep-above refused";
  expect_answer(call("focus_lock", {{"on", true}}), rejected("keep-above refused"));
  // The flag is set before the first window step and is not taken back when that step fails, so
  // the caller gets an error while the lock stays on.
  EXPECT_TRUE(FOCUS_LOCKED.load());
  EXPECT_EQ(window().log, std::vector<std::string>{"set_always_on_top(true)"});
  EXPECT_FALSE(window().fullscreen);
}

TEST_F(Commands, FullScreenUnderTheLock) {
  // Set directly and not through focus_lock, which would fill the window's log and change its
  // state.
  FOCUS_LOCKED = true;
  window().fullscreen = true;
  // Leaving full screen under the lock is ignored without an error: the answer is null, but no
  // call reaches the window. Entering it still works, as the second half shows.
  expect_answer(call("fullscreen_set", {{"on", false}}), resolved(nullptr));
  EXPECT_TRUE(window().fullscreen);
  EXPECT_TRUE(window().log.empty());
  window().fullscreen = false;
  expect_answer(call("fullscreen_set", {{"on", true}}), resolved(nullptr));
  EXPECT_TRUE(window().fullscreen);
}

TEST_F(Commands, FullScreenReadAndSet) {
  expect_answer(call("fullscreen_get"), resolved(false));
  // The unknown key `extra` is ignored.
  expect_answer(call("fullscreen_set", {{"on", true}, {"extra", 1}}), resolved(nullptr));
  expect_answer(call("fullscreen_get"), resolved(true));
  // The window is full screen at this point, yet a failed read answers false and not an error. A
  // failed set, below, does pass its error on.
  window().fullscreen_read_failure = "unknown";
  expect_answer(call("fullscreen_get"), resolved(false));
  window().failures["set_fullscreen"] = "no full screen";
  expect_answer(call("fullscreen_set", {{"on", false}}), rejected("no full screen"));
}

TEST_F(Commands, WindowCommandsNeedAWindowsWebview) {
  // The null second argument leaves this webview without a window, which window commands need.
  auto orphan = std::make_shared<fw::testing::RecordingWebview>("loose", nullptr);
  auto answer = std::make_shared<std::optional<Answer>>();
  handle().core().handle_invoke(fw::Invoke{"fullscreen_get", Json::object(), orphan, handle(),
                                           fw::Responder([answer](bool ok, Json v) { *answer = Answer{ok, v}; })});
  expect_answer(*answer, rejected("current webview is not a WebviewWindow"));
}

TEST_F(Commands, InstallOnCloseFlag) {
  // The string "yes" is not converted to a boolean, and the refusal leaves the flag as it was.
  auto refused = call("update_install_on_close", {{"on", "yes"}});
  ASSERT_TRUE(refused);
  EXPECT_FALSE(refused->resolved);
  EXPECT_TRUE(refused->value.get<std::string>().starts_with("invalid args `on` for command `update_install_on_close`: "));
  EXPECT_FALSE(INSTALL_ON_CLOSE.load());
  expect_answer(call("update_install_on_close", {{"on", true}}), resolved(nullptr));
  EXPECT_TRUE(INSTALL_ON_CLOSE.load());
  expect_answer(call("update_install_on_close", {{"on", false}}), resolved(nullptr));
  EXPECT_FALSE(INSTALL_ON_CLOSE.load());
}

TEST_F(Commands, PlatformInfoAndCloseNow) {
  auto info = call("platform_info");
  ASSERT_TRUE(info && info->resolved);
#if defined(_WIN32)
  // Compared as text, so the order of the keys counts as well as their values.
  EXPECT_EQ(compact(info->value), R"({"os":"windows","arch":"x86_64","version":"0.6.1"})");
#else
  EXPECT_EQ(compact(info->value), R"({"os":"linux","arch":"x86_64","version":"0.6.1"})");
#endif
  expect_answer(call("update_close_now"), resolved(nullptr));
  EXPECT_EQ(backend->exit_code(), 0);
}

TEST_F(Commands, PluginCallsPassThePermissionTable) {
  expect_answer(call("plugin:window|is_fullscreen"), resolved(false));
  // The first three names are well-formed but not permitted; the last two differ from the
  // permitted is_fullscreen by a capital letter and a trailing space. All get the same refusal,
  // unlike unknown host commands, which are reported as not found.
  for (std::string key : {"plugin:window|set_fullscreen", "plugin:dialog|open", "plugin:notification|cancel",
                          "plugin:Window|is_fullscreen", "plugin:window|is_fullscreen "})
    expect_answer(call(key), rejected("Command " + key + " not allowed by ACL"));
  expect_answer(call("plugin:notification|notify", {{"options", {{"title", "Lumor"}, {"body", "Precvič si"}}}}),
                resolved(nullptr));
  EXPECT_EQ(backend->notifications.size(), 1u);
  expect_answer(call("plugin:opener|open_url", {{"url", "https://lumor.example/pomoc"}}), resolved(nullptr));
  // The command is permitted, but its own check on the address refuses a file URL. The list below
  // then holds only the https address.
  expect_answer(call("plugin:opener|open_url", {{"url", "file:///etc/passwd"}}),
                rejected("Not allowed to open url file:///etc/passwd"));
  EXPECT_EQ(backend->opened, std::vector<std::string>{"https://lumor.example/pomoc"});
  expect_answer(call("plugin:app|version"), resolved("0.6.1"));
}

TEST_F(Commands, RemotePagesGetNoCommands) {
  // Marks the page as remote; the same version call succeeds for a local page in the test above.
  webview()->local = false;
  expect_answer(call("plugin:app|version"), rejected("Command plugin:app|version not allowed by ACL"));
  // Host commands bypass the table, not the page check: the dispatcher never sees these.
  expect_answer(call("install_info"), rejected("Command install_info not allowed by ACL"));
  expect_answer(call("update_install_on_close", {{"on", true}}),
                rejected("Command update_install_on_close not allowed by ACL"));
  EXPECT_FALSE(INSTALL_ON_CLOSE.load());
}

TEST_F(Commands, HostEventsReachOnlyListeners) {
  // The handler's number comes back as the event id, and unlisten takes that id.
  expect_answer(call("plugin:event|listen", {{"event", "classroom"}, {"handler", 7}}), resolved(7));
  handle().emit("classroom", Json{{"kind", "join"}, {"id", "s1"}, {"data", nullptr}});
  // Nobody listens for this event, so it must not show up among the delivered ones.
  handle().emit("focus-left", nullptr);
  EXPECT_EQ(delivered_events(), std::vector<std::string>{"classroom"});
  expect_answer(call("plugin:event|unlisten", {{"event", "classroom"}, {"eventId", 7}}), resolved(nullptr));
  handle().emit("classroom", nullptr);
  // The list is built from every script the webview ever received, so the count stays at 1 instead
  // of dropping to 0.
  EXPECT_EQ(delivered_events().size(), 1u);
}

TEST_F(Commands, AnIntegerArgumentTakesOnlyAnIntegerItCanHold) {
  const std::string refused = "invalid args `handler` for command `plugin:event|listen`: ";
  // Covers a fraction, two numbers far out of range, and two integers too large for a signed
  // 64-bit value. The last, 9223372036854775808, is just one above the maximum, so a plain cast
  // would wrap it to a negative id.
  for (const auto* handler : {"2.5", "1e30", "-1e30", "18446744073709551615", "9223372036854775808"}) {
    auto answer = call("plugin:event|listen", {{"event", "classroom"}, {"handler", Json::parse(handler)}});
    ASSERT_TRUE(answer) << handler;
    EXPECT_FALSE(answer->resolved) << handler;
    EXPECT_TRUE(answer->value.get<std::string>().starts_with(
        refused + "[json.exception.type_error.302] number must be an integer"))
        << answer->value;
  }
  // The smallest signed 64-bit value still fits and comes back unchanged.
  expect_answer(call("plugin:event|listen", {{"event", "classroom"}, {"handler", Json::parse("-9223372036854775808")}}),
                resolved(std::numeric_limits<std::int64_t>::min()));
  // A string of digits is refused for its type, with a different message from the one for numbers
  // that do not fit.
  expect_answer(call("plugin:event|listen", {{"event", "classroom"}, {"handler", "7"}}),
                rejected(refused + "[json.exception.type_error.302] type must be number, but is string"));
}

}  // namespace
}  // namespace lumor::testing
