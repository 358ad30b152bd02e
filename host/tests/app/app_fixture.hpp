#pragma once
// An app built from the real registrations on the headless backend, with the window "main".
#include <gtest/gtest.h>

#include <cstdlib>
#include <chrono>
#include <filesystem>
#include <future>
#include <optional>
#include <random>
#include <string>

#include "framework/testing/testing_backend.hpp"
#include "lib/app.hpp"
#include "lib/app_context.hpp"
#include "lib/flags.hpp"

namespace lumor::testing {

// Environment variables as the platform layer reads them (on Windows, the process's wide block).
inline void set_variable(const char* name, const std::filesystem::path& value) {
#if defined(_WIN32)
  _wputenv_s(std::filesystem::path(name).c_str(), value.c_str());
#else
  ::setenv(name, value.c_str(), 1);
#endif
}
inline void unset_variable(const char* name) {
#if defined(_WIN32)
  _wputenv_s(std::filesystem::path(name).c_str(), L"");
#else
  ::unsetenv(name);
#endif
}

struct Answer {
  bool resolved = false;
  Json value;
};

class AppFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    FOCUS_LOCKED = false;
    INSTALL_ON_CLOSE = false;
    // An identifier of its own, so that the single-instance handover never finds another test's app.
    const auto unique = "test-" + std::to_string(std::random_device{}()) + std::to_string(std::random_device{}());
    runtime_dir = std::filesystem::temp_directory_path() / ("lumor-" + unique);
    std::filesystem::create_directories(runtime_dir);
    std::filesystem::permissions(runtime_dir, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace);
    set_variable("XDG_RUNTIME_DIR", runtime_dir);
    auto owned = std::make_unique<fw::testing::TestingBackend>();
    backend = owned.get();
    auto context = build_context(nullptr);
    context.config.identity.identifier += "." + unique;
    auto built = app_builder().build(std::move(context), std::move(owned));
    ASSERT_TRUE(built.ok()) << built.error();
    app.emplace(std::move(built).value());
    auto window = backend->create_window(main_window_config());
    ASSERT_TRUE(window.ok());
  }
  void TearDown() override {
    FOCUS_LOCKED = false;
    INSTALL_ON_CLOSE = false;
    std::error_code ignored;
    std::filesystem::remove_all(runtime_dir, ignored);
  }

  fw::AppHandle handle() const { return app->handle(); }
  fw::testing::RecordingWindow& window() const { return *backend->window("main"); }
  std::shared_ptr<fw::testing::RecordingWebview> webview() const { return backend->webview("main"); }

  // Calls a command from the page of the window "main" and returns its answer, if any yet.
  std::optional<Answer> call(const std::string& command, Json args = Json::object()) {
    auto answer = std::make_shared<std::optional<Answer>>();
    fw::Invoke invoke{command, std::move(args), webview(), handle(),
                      fw::Responder([answer](bool resolved, Json value) { *answer = Answer{resolved, std::move(value)}; })};
    handle().core().handle_invoke(std::move(invoke));
    return *answer;
  }

  // The arguments as the page's text gives them, where a key may come twice; waits for the answer.
  Answer call_text(const std::string& command, std::string_view args_text) {
    auto message = fw::parse_page_message(args_text);
    auto answer = start(command, std::move(message.value), std::move(message.repeated_keys));
    return wait(answer);
  }

  // Starts a call from the page of the window "main"; the answer may come from another thread.
  std::future<Answer> start(const std::string& command, Json args = Json::object(),
                            fw::RepeatedKeys repeated_keys = {}) {
    auto answer = std::make_shared<std::promise<Answer>>();
    auto future = answer->get_future();
    handle().core().handle_invoke(fw::Invoke{command, std::move(args), webview(), handle(),
                                             fw::Responder([answer](bool resolved, Json value) {
                                               answer->set_value(Answer{resolved, std::move(value)});
                                             }),
                                             std::move(repeated_keys)});
    return future;
  }

  // Waits for a started call, running the main thread's work (dialogs) meanwhile, as the loop would.
  Answer wait(std::future<Answer>& answer, std::chrono::seconds timeout = std::chrono::seconds(30)) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (answer.wait_for(std::chrono::milliseconds(2)) != std::future_status::ready) {
      backend->drain();
      if (std::chrono::steady_clock::now() > deadline) {
        ADD_FAILURE() << "no answer within " << timeout.count() << " s";
        return Answer{false, "no answer"};
      }
    }
    return answer.get();
  }

  // A task command's answer: it runs on the runtime and answers when it ends.
  Answer call_task(const std::string& command, Json args = Json::object()) {
    auto answer = start(command, std::move(args));
    return wait(answer);
  }

  // The events the page's listeners received, by name, in order.
  std::vector<std::string> delivered_events() const {
    std::vector<std::string> names;
    for (const auto& script : webview()->scripts()) {
      auto at = script.find("\"event\":\"");
      if (at == std::string::npos) continue;
      at += 9;
      names.push_back(script.substr(at, script.find('"', at) - at));
    }
    return names;
  }
  void listen(const std::string& event, std::int64_t id) { handle().core().events().listen(webview(), event, id); }

  std::filesystem::path runtime_dir;
  fw::testing::TestingBackend* backend = nullptr;
  std::optional<fw::App> app;
};

}  // namespace lumor::testing
