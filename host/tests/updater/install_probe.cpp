// A stand-in for the program being updated: it checks the feed, then downloads and installs the
// update over its own file. LUMOR_PROBE_FEED, LUMOR_PROBE_KEY and LUMOR_PROBE_RESTART steer it.
#include <chrono>
#include <cstdlib>
#include <future>
#include <iostream>
#include <thread>

#include "framework/builder.hpp"
#include "framework/plugins/updater.hpp"
#include "framework/testing/testing_backend.hpp"

using namespace lumor;

namespace {

// Runs one plugin command and waits up to 60 seconds for its answer: true with the result, or
// false with the error. The responder shares ownership of the promise, so an answer that comes
// after the timeout still has a promise to fill.
std::pair<bool, Json> call(fw::UpdaterPlugin& plugin, const fw::AppHandle& app, const std::string& command, Json args) {
  auto promise = std::make_shared<std::promise<std::pair<bool, Json>>>();
  auto answer = promise->get_future();
  fw::Invoke invoke{"plugin:updater|" + command, std::move(args), nullptr, app,
                    fw::Responder([promise](bool resolved, Json value) { promise->set_value({resolved, value}); })};
  plugin.handle(command, invoke);
  if (answer.wait_for(std::chrono::seconds(60)) != std::future_status::ready) return {false, "no answer"};
  return answer.get();
}

}  // namespace

// The exit code tells the test how far it got: 2 when the setup or the check failed, 3 when the
// install was refused, 0 when it was installed. The three variables must be set, as they are used
// without a null check.
int main() {
  fw::Context context;
  // The version that the feed is compared with; a feed offering 0.7.0 counts as newer.
  context.config.identity = {"Lumor", "Lumor", "0.6.1", "example.lumor.app"};
  context.config.plugins["updater"] = {{"endpoints", {std::getenv("LUMOR_PROBE_FEED")}},
                                       {"pubkey", std::getenv("LUMOR_PROBE_KEY")}};
  auto owned = std::make_unique<fw::testing::TestingBackend>();
  // Ownership moves into the app below, so this pointer is kept for reading the exit code later.
  auto* backend = owned.get();
  auto built = fw::Builder().build(std::move(context), std::move(owned));
  if (!built) return std::cout << built.error() << "\n", 2;
  auto app = built.value().handle();
  auto made = std::make_unique<fw::UpdaterPlugin>();
  auto& plugin = *made;
  if (auto registered = app.register_plugin(std::move(made)); !registered) return std::cout << registered.error(), 2;

  auto [found, update] = call(plugin, app, "check", Json::object());
  // A check that succeeds with null has found no update, which counts as a failure here.
  if (!found || update.is_null()) return std::cout << "check: " << update << "\n", 2;
  auto [installed, answer] = call(plugin, app, "download_and_install",
                                  {{"restartAfterInstall", std::string(std::getenv("LUMOR_PROBE_RESTART")) == "1"}});
  if (!installed) return std::cout << answer.get<std::string>() << "\n", 3;
  // The page hears of success just before the app is asked to end.
  for (int i = 0; i < 500 && !backend->exit_code(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  // The loop waits at most 500 times 10 ms, about 5 seconds; -1 is printed if no exit was asked
  // for by then.
  std::cout << "installed, exit " << backend->exit_code().value_or(-1) << "\n";
  return 0;
}
