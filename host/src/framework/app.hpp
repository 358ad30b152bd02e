#pragma once
// The app handle: shared, cheap to copy, usable from any thread unless a member says otherwise.
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>

#include "framework/json.hpp"
#include "framework/result.hpp"

namespace lumor::fw {

class AppCore;
class Plugin;
class Runtime;
class Window;
struct AppConfig;
struct PackageInfo;

class AppHandle {
 public:
  AppHandle() = default;
  explicit AppHandle(std::shared_ptr<AppCore> core) : core_(std::move(core)) {}

  // Initializes the plugin at once; its commands are reachable from then on. Main thread.
  Status register_plugin(std::unique_ptr<Plugin> plugin) const;
  // The window with this label, or nothing. Main thread.
  std::shared_ptr<Window> get_window(std::string_view label) const;
  // Sends an event to every listener of every web view; never waits, failures are dropped.
  void emit(std::string_view event, const Json& payload) const;
  // Sends an event to the listeners of the web views of one window.
  void emit_to(std::string_view window_label, std::string_view event, const Json& payload) const;
  // Asks the event loop to end; the process then exits with `code`.
  void exit(int code) const;
  // Runs `work` on the main thread.
  void run_on_main(std::function<void()> work) const;

  template <class T>
  T& state() const {
    return *static_cast<T*>(state_ptr(typeid(T)));
  }
  Runtime& runtime() const;
  const AppConfig& config() const;
  const PackageInfo& package() const;
  AppCore& core() const { return *core_; }
  explicit operator bool() const { return core_ != nullptr; }

 private:
  void* state_ptr(std::type_index type) const;
  std::shared_ptr<AppCore> core_;
};

}  // namespace lumor::fw
