#pragma once
// Assembles an app: plugins in order, managed state, hooks and the command handler.
#include <memory>
#include <typeindex>

#include "framework/app_core.hpp"

namespace lumor::fw {

class App {
 public:
  explicit App(std::shared_ptr<AppCore> core) : core_(std::move(core)) {}
  AppHandle handle() const { return AppHandle(core_); }
  // Creates the configured windows, calls the setup hook and serves events until the loop ends;
  // the process then exits. A failed window or setup is fatal.
  [[noreturn]] void run();

 private:
  std::shared_ptr<AppCore> core_;
};

class Builder {
 public:
  Builder& plugin(std::unique_ptr<Plugin> plugin);
  // One value per type; a second value of a type already managed is refused (false).
  template <class T>
  bool manage(std::shared_ptr<T> value) {
    return states_.emplace(std::type_index(typeid(T)), std::move(value)).second;
  }
  Builder& setup(SetupHook hook);
  Builder& on_window_event(WindowEventHandler handler);
  Builder& invoke_handler(CommandHandler handler);
  // Lets the plugins act before anything starts, creates the event loop and initializes the
  // plugins, each step in registration order.
  Result<App> build(Context context, std::unique_ptr<Backend> backend);

 private:
  std::vector<std::unique_ptr<Plugin>> plugins_;
  std::map<std::type_index, std::shared_ptr<void>> states_;
  SetupHook setup_;
  WindowEventHandler window_events_;
  CommandHandler commands_;
};

}  // namespace lumor::fw
