/*
 * Runs the updater plugin inside a headless app and calls its commands the way a page would, with
 * a loopback HTTP server supplying feed and package. A typical test routes the server's responses,
 * calls check, then download or install, and compares the answers, the progress events the page
 * received and the server's request counts. The plugin keeps state between calls: download needs
 * an update found by check, and install needs a package kept by download. Signatures come from a
 * key pair made for the test, whose public half goes into the plugin's config.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <future>

#include "framework/builder.hpp"
#include "framework/plugins/updater.hpp"
#include "framework/testing/testing_backend.hpp"
#include "updater_support.hpp"

namespace lumor::testing {
namespace {

// How a command settled. A rejection carries its message as a JSON string in `value`, so a test
// can compare a whole answer at once.
struct Answer {
  bool resolved = false;
  Json value;
};
bool operator==(const Answer& a, const Answer& b) { return a.resolved == b.resolved && a.value == b.value; }
// gtest finds this through the argument's namespace and prints a failed comparison with it instead
// of dumping bytes.
void PrintTo(const Answer& a, std::ostream* out) { *out << (a.resolved ? "resolved " : "rejected ") << a.value; }

// The plugin in an app on the headless backend, its feed on a loopback server.
class UpdaterPlugin : public ::testing::Test {
 protected:
  // Must stay ahead of `key`, which writes its files into this folder while it is constructed.
  TempDir dir;
  SigningKey key{dir.path, "release"};
  FeedServer server;
  // 12 + 100000 = 100012 bytes, so a connection cut after 40000 bytes ends well inside the body.
  const std::string package = "new program " + std::string(100000, 'n');

  // SetUp runs this with the real key. A test may call it again for another config: `app` is then
  // replaced, and `backend` and `plugin` point to the new objects. A failed ASSERT returns from
  // this function only, not from its caller.
  void start(const std::string& pubkey) {
    fw::Context context;
    context.config.identity = {"Lumor", "Lumor", "0.6.1", "example.lumor.app"};
    context.config.plugins["updater"] = {{"endpoints", {server.url("/latest.json")}},
                                         {"pubkey", pubkey},
                                         {"windows", {{"installMode", "passive"}}}};
    // Ownership moves into the app, so the raw pointer has to be taken before the move.
    auto owned = std::make_unique<fw::testing::TestingBackend>();
    backend = owned.get();
    auto built = fw::Builder().build(std::move(context), std::move(owned));
    ASSERT_TRUE(built.ok()) << built.error();
    app.emplace(std::move(built).value());
    fw::WindowConfig window;
    window.label = "main";
    ASSERT_TRUE(backend->create_window(window).ok());
    auto made = std::make_unique<fw::UpdaterPlugin>();
    plugin = made.get();
    ASSERT_TRUE(app->handle().register_plugin(std::move(made)).ok());
    // The event name has to match the `onEvent` argument the tests give to download, since
    // progress_events looks for "progress".
    app->handle().core().events().listen(backend->webview("main"), "progress", 7);
  }
  void SetUp() override { start(key.public_line); }

  // The package address in the feed points back at this server. A test that wants a different
  // package response has to route /pkg again after this call, because the later route replaces the
  // earlier one.
  void offer(const std::string& version, const std::string& signature) {
    server.route("/latest.json", {feed_text(version, server.url("/pkg"), signature)});
    server.route("/pkg", {package});
  }

  // Sends one command and blocks until the responder is called. The promise is shared with the
  // responder, so an answer arriving after the timeout still finds it alive. A second answer to
  // the same invoke would make set_value throw.
  Answer call(const std::string& command, Json args = Json::object()) {
    auto promise = std::make_shared<std::promise<Answer>>();
    auto answer = promise->get_future();
    fw::Invoke invoke{"plugin:updater|" + command, std::move(args), backend->webview("main"), app->handle(),
                      fw::Responder([promise](bool resolved, Json value) {
                        promise->set_value(Answer{resolved, std::move(value)});
                      })};
    EXPECT_TRUE(plugin->handle(command, invoke));
    // A command that stays silent for 30 seconds becomes a rejected answer, so the test fails with
    // a message instead of hanging.
    if (answer.wait_for(std::chrono::seconds(30)) != std::future_status::ready) return {false, "no answer"};
    return answer.get();
  }

  // The payloads of the "progress" events the page received, in order.
  std::vector<Json> progress_events() const {
    std::vector<Json> events;
    for (const auto& script : backend->webview("main")->scripts()) {
      // Cuts the message object out of a call by starting after the first comma that precedes a
      // brace and dropping the final character. In `f(7,{"a":1})` the comma is at 3, so the text
      // from 4 up to the closing parenthesis remains. Scripts without such an argument are
      // skipped.
      const auto at = script.find(",{");
      if (at == std::string::npos) continue;
      auto message = Json::parse(script.substr(at + 1, script.size() - at - 2));
      if (message["event"] == "progress") events.push_back(message["payload"]);
    }
    return events;
  }

  // `app` owns what both raw pointers refer to, so they are good only until start replaces it.
  fw::testing::TestingBackend* backend = nullptr;
  std::optional<fw::App> app;
  fw::UpdaterPlugin* plugin = nullptr;
};

TEST_F(UpdaterPlugin, CheckAnswersOnlyANewerRelease) {
  // The app runs 0.6.1. The same version is no update, and 0.5.99 is older although its last part
  // is larger. Having nothing newer is not an error: check resolves with null.
  for (const auto& [version, newer] : std::vector<std::pair<std::string, bool>>{
           {"0.7.0", true}, {"0.6.10", true}, {"1.0.0", true}, {"0.6.1", false}, {"0.6.0", false}, {"0.5.99", false}}) {
    offer(version, key.sign(package));
    auto answer = call("check");
    ASSERT_TRUE(answer.resolved) << version << ": " << answer.value;
    if (!newer) {
      EXPECT_TRUE(answer.value.is_null()) << version;
      continue;
    }
    // `date` is the feed's `pub_date`, and `currentVersion` is the version start puts into the
    // config.
    EXPECT_EQ(answer.value, (Json{{"version", version},
                                  {"currentVersion", "0.6.1"},
                                  {"date", "2026-12-01T08:00:00Z"},
                                  {"notes", "Nové cvičenia"}}));
  }
}

TEST_F(UpdaterPlugin, CheckNamesWhatWentWrong) {
  // Only the beginning of each message is compared, because the 503 case continues after its colon
  // with details the test leaves open. The third case refuses plain http on a named host, while
  // the loopback http addresses used elsewhere in these tests are expected to work.
  const std::vector<std::pair<FeedServer::Response, std::string>> cases = {
      {{"{\"version\": \"0.7"}, "updater: the update feed is not valid JSON"},
      {{R"({"version":"0.7.0","platforms":{"windows-x86_64":{"url":"https://x.example/p","signature":"c2ln"}}})"},
       "updater: the update feed offers no package for linux-x86_64"},
      {{feed_text("0.7.0", "http://lumor.example/pkg", "sig")}, "updater: http://lumor.example/pkg is not an https address"},
      {{"", true, std::nullopt, 503}, "updater: could not fetch " + server.url("/latest.json") + ": "}};
  for (const auto& [response, error] : cases) {
    server.route("/latest.json", response);
    auto answer = call("check");
    ASSERT_FALSE(answer.resolved) << error;
    EXPECT_TRUE(answer.value.get<std::string>().starts_with(error)) << answer.value;
  }
}

TEST_F(UpdaterPlugin, DownloadReportsLengthAndChunksAndHoldsTheCheckedPackage) {
  offer("0.7.0", key.sign(package));
  ASSERT_TRUE(call("check").resolved);
  auto answer = call("download", {{"onEvent", "progress"}});
  ASSERT_TRUE(answer.resolved) << answer.value;
  auto events = progress_events();
  // One start, at least one progress and one done.
  ASSERT_GE(events.size(), 3u);
  EXPECT_EQ(events.front(), (Json{{"kind", "start"}, {"total", package.size()}}));
  EXPECT_EQ(events.back(), (Json{{"kind", "done"}}));
  std::size_t received = 0;
  // Skips the first and last events. Each `chunk` is the size of one piece, not a running total,
  // so the sum must reach 100012.
  for (std::size_t i = 1; i + 1 < events.size(); ++i) {
    ASSERT_EQ(events[i]["kind"], "progress");
    received += events[i]["chunk"].get<std::size_t>();
  }
  EXPECT_EQ(received, package.size());
  // Check reads only the feed, so the single request for the package comes from download.
  EXPECT_EQ(server.requests("/pkg"), 1);
}

TEST_F(UpdaterPlugin, WithoutALengthTheStartCarriesNoTotal) {
  offer("0.7.0", key.sign(package));
  // Replaces the route offer has just set. With no Content-Length, the end of the body is marked
  // only by the closing connection.
  server.route("/pkg", {package, false});
  ASSERT_TRUE(call("check").resolved);
  ASSERT_TRUE(call("download", {{"onEvent", "progress"}}).resolved);
  auto events = progress_events();
  ASSERT_GE(events.size(), 3u);
  EXPECT_EQ(events.front(), (Json{{"kind", "start"}}));
  EXPECT_EQ(events[1]["kind"], "progress");
}

TEST_F(UpdaterPlugin, RefusesAPackageItCannotTrustAndKeepsNothing) {
  SigningKey other(dir.path, "other");
  auto tampered = package;
  // Turns one 'n' (0x6e) into 'N' (0x4e). The length stays the same, so the signature has to
  // reveal the change.
  tampered[500] ^= 0x20;
  struct Case {
    const char* name;
    FeedServer::Response served;
    std::string signature, error;
  };
  // The last case announces all 100012 bytes but closes after 40000.
  for (const auto& c : {Case{"one byte changed", {tampered}, key.sign(package), "the package signature does not match"},
                        Case{"another key", {package}, other.sign(package), "signed with another key"},
                        Case{"dropped mid-download", {package, true, 40000}, key.sign(package), "could not fetch"}}) {
    offer("0.7.0", c.signature);
    server.route("/pkg", c.served);
    ASSERT_TRUE(call("check").resolved) << c.name;
    auto answer = call("download", {{"onEvent", "progress"}});
    ASSERT_FALSE(answer.resolved) << c.name;
    EXPECT_NE(answer.value.get<std::string>().find(c.error), std::string::npos) << c.name << ": " << answer.value;
    // Bytes did arrive in these cases, yet none of them may be left for install to use.
    EXPECT_EQ(call("install"), (Answer{false, "updater: there is no downloaded update to install"})) << c.name;
    for (const auto& event : progress_events()) EXPECT_NE(event["kind"], "done") << c.name;
  }
}

// Given an empty signature, feed_text omits the field. The rejected check must not leave an offer
// behind, which the download that follows confirms.
TEST_F(UpdaterPlugin, AFeedWithoutASignatureIsRefusedAtTheCheck) {
  offer("0.7.0", "");
  auto answer = call("check");
  EXPECT_EQ(answer, (Answer{false, "updater: the update feed gives no `signature` for linux-x86_64"}));
  EXPECT_EQ(call("download"), (Answer{false, "updater: there is no update to download; check first"}));
}

TEST_F(UpdaterPlugin, WithoutAKeyNothingIsDownloaded) {
  // Check still resolves in this app. The refusal comes with the later commands and before any
  // package request, hence the count of 0.
  start("");
  offer("0.7.0", key.sign(package));
  ASSERT_TRUE(call("check").resolved);
  for (const char* command : {"download", "download_and_install", "install"})
    EXPECT_EQ(call(command), (Answer{false, "updater: no public key is configured, so no update can be trusted"}));
  EXPECT_EQ(server.requests("/pkg"), 0);
}

// No check has run here, yet the errors name the arguments: their types are examined before the
// plugin looks for an update to work on.
TEST_F(UpdaterPlugin, ArgumentsOfTheWrongTypeAreRefused) {
  auto answer = call("download", {{"onEvent", 5}});
  ASSERT_FALSE(answer.resolved);
  EXPECT_TRUE(answer.value.get<std::string>().starts_with("invalid args `onEvent` for command `plugin:updater|download`"));
  answer = call("install", {{"restartAfterInstall", "yes"}});
  ASSERT_FALSE(answer.resolved);
  EXPECT_TRUE(answer.value.get<std::string>().starts_with("invalid args `restartAfterInstall`"));
}

}  // namespace
}  // namespace lumor::testing
