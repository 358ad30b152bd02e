#pragma once
// The app's shared state behind every AppHandle; backends drive it.
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <typeindex>
#include <vector>

#include "framework/app.hpp"
#include "framework/backend.hpp"
#include "framework/context.hpp"
#include "framework/event_hub.hpp"
#include "framework/invoke.hpp"
#include "framework/plugin.hpp"
#include "framework/runtime.hpp"
#include "framework/webview.hpp"
#include "framework/window.hpp"

namespace lumor::fw {

using SetupHook = std::function<Status(const AppHandle&)>;
using WindowEventHandler = std::function<void(const AppHandle&, const std::shared_ptr<Window>&, WindowEvent&)>;
// Takes the call over and answers it, or returns false for a name it does not know.
using CommandHandler = std::function<bool(Invoke&)>;
using ScriptDialogHandler = std::function<bool(const std::shared_ptr<Window>&, bool confirm, const std::string& text)>;

class AppCore : public std::enable_shared_from_this<AppCore> {
 public:
  AppCore(Context context, std::unique_ptr<Backend> backend);

  const Context& context() const { return context_; }
  Backend& backend() { return *backend_; }
  AppHandle handle() { return AppHandle(shared_from_this()); }
  Runtime& runtime();
  EventHub& events() { return events_; }

  // Routing of one page call: "plugin:" names through the permission table, the rest to the app.
  void handle_invoke(Invoke call);
  void handle_window_event(const std::shared_ptr<Window>& window, WindowEvent& event);
  // `confirm` false is an alert. Answers true for OK; without a handler the backend's own dialogs apply.
  std::optional<bool> handle_script_dialog(const std::shared_ptr<Window>& window, bool confirm, const std::string& text);

  // The host bridge, then every plugin's page script. `transport` is a JS expression of a function
  // that posts one {cmd, args} message and returns a promise of the reply.
  std::string page_scripts(std::string_view transport) const;

  void add_window(std::shared_ptr<Window> window, std::shared_ptr<Webview> webview);
  void remove_window(std::string_view label);
  std::shared_ptr<Window> window(std::string_view label) const;
  std::vector<std::shared_ptr<Webview>> webviews() const;

  Status add_plugin(std::unique_ptr<Plugin> plugin);
  // Names of the initialized plugins, in the order they were initialized.
  std::vector<std::string> plugin_names() const;
  void* state(std::type_index type) const;

  // Set by the builder.
  std::vector<std::unique_ptr<Plugin>> pending_plugins;
  std::map<std::type_index, std::shared_ptr<void>> states;
  SetupHook setup;
  WindowEventHandler window_event_handler;
  CommandHandler command_handler;
  ScriptDialogHandler script_dialogs;

 private:
  Plugin* plugin(std::string_view name) const;

  Context context_;
  std::unique_ptr<Backend> backend_;
  std::vector<std::unique_ptr<Plugin>> plugins_;
  EventHub events_;
  mutable std::mutex windows_mutex_;
  std::vector<std::pair<std::shared_ptr<Window>, std::shared_ptr<Webview>>> windows_;
  std::once_flag runtime_once_;
  std::unique_ptr<Runtime> runtime_;
};

// Text of a rejected call whose name no handler takes.
std::string not_found_text(std::string_view command);

}  // namespace lumor::fw
