/*
 * Holds the app's shared state and routes page calls, window events and script dialogs to their
 * handlers. A call is checked for a local page first, then goes either through the permission
 * table to a plugin or straight to the app's command handler. AppHandle's methods only forward to
 * the shared core. The window list has its own mutex; the plugin list and the states have none
 * here.
 */
#include "framework/app.hpp"

#include <algorithm>

#include "framework/acl.hpp"
#include "framework/app_core.hpp"
#include "framework/bridge_script.hpp"

namespace lumor::fw {

std::string not_found_text(std::string_view command) { return "Command " + std::string(command) + " not found"; }

// handle() uses shared_from_this, so a shared_ptr must own the core before add_plugin or
// handle_window_event runs; this constructor could not call it.
AppCore::AppCore(Context context, std::unique_ptr<Backend> backend)
    : context_(std::move(context)), backend_(std::move(backend)) {}

Runtime& AppCore::runtime() {
  // Built on first request, and once only even when several threads ask together.
  std::call_once(runtime_once_, [this] {
    runtime_ = std::make_unique<Runtime>(RUNTIME_THREADS);
  });
  return *runtime_;
}

Plugin* AppCore::plugin(std::string_view name) const {
  for (const auto& p : plugins_)
    if (p->name() == name) return p.get();
  return nullptr;
}

Status AppCore::add_plugin(std::unique_ptr<Plugin> plugin) {
  const Json& all = context_.config.plugins;
  auto settings_it = all.find(std::string(plugin->name()));
  // A plugin without an entry in the configuration gets null as its settings.
  const Json settings = settings_it != all.end() ? *settings_it : Json(nullptr);
  // The plugin is stored only after it has initialized. A failed one is destroyed on return, and
  // plugin() does not find one that is still initializing.
  if (auto status = plugin->initialize(handle(), settings); !status) return status;
  plugins_.push_back(std::move(plugin));
  return {};
}

std::vector<std::string> AppCore::plugin_names() const {
  std::vector<std::string> names;
  for (const auto& p : plugins_) names.emplace_back(p->name());
  return names;
}

void* AppCore::state(std::type_index type) const {
  // The lookup is by exact type: asking for a base class of a stored type finds nothing.
  auto it = states.find(type);
  return it == states.end() ? nullptr : it->second.get();
}

void AppCore::handle_invoke(Invoke call) {
  const std::string& name = call.command;
  // Only the app's own pages reach the host: a call from any other page is refused, whatever its name.
  if (!call.webview || !call.webview->is_local()) {
    call.responder.reject(not_allowed_text(name));
    return;
  }
  constexpr std::string_view prefix = "plugin:";
  if (name.starts_with(prefix)) {
    auto bar = name.find('|');
    auto window = call.webview->window();
    // A web view without a window gets an empty label, which the pattern "*" still matches.
    CallOrigin origin{window ? std::string_view(window->label()) : std::string_view(),
                      std::string_view(call.webview->label()), true};
    // The permission key is the full name, prefix included, and the check comes before the plugin
    // lookup. A refused page therefore gets the same text whether or not the plugin exists.
    if (bar == std::string::npos || matching_grants(context_.permissions, name, origin).empty()) {
      call.responder.reject(not_allowed_text(name));
      return;
    }
    // For "plugin:fs|read" the bar is at 9, so the plugin is the 2 characters from 7, "fs", and
    // the command is "read". Both views point into call.command.
    std::string_view plugin_name(name.data() + prefix.size(), bar - prefix.size());
    std::string_view command(name.data() + bar + 1, name.size() - bar - 1);
    Plugin* target = plugin(plugin_name);
    // A false return means the command was not taken, so the call is still unanswered and is
    // rejected here.
    if (!target || !target->handle(command, call)) call.responder.reject(not_found_text(name));
    return;
  }
  if (!command_handler || !command_handler(call)) call.responder.reject(not_found_text(name));
}

void AppCore::handle_window_event(const std::shared_ptr<Window>& window, WindowEvent& event) {
  // The event is passed by reference, so what the handler changes in it is seen by the caller.
  if (window_event_handler) window_event_handler(handle(), window, event);
}

std::optional<bool> AppCore::handle_script_dialog(const std::shared_ptr<Window>& window, bool confirm,
                                                  const std::string& text) {
  if (!script_dialogs) return std::nullopt;
  return script_dialogs(window, confirm, text);
}

std::string AppCore::page_scripts(std::string_view transport) const {
  std::string scripts = bridge_script(transport);
  for (const auto& p : plugins_) {
    auto script = p->page_script();
    // The newline ends a line comment left open by the script before, and the semicolon keeps a
    // script that starts with a parenthesis from being read as a call on it.
    if (!script.empty()) scripts += "\n;" + script;
  }
  return scripts;
}

void AppCore::add_window(std::shared_ptr<Window> window, std::shared_ptr<Webview> webview) {
  std::lock_guard lock(windows_mutex_);
  windows_.emplace_back(std::move(window), std::move(webview));
}

void AppCore::remove_window(std::string_view label) {
  // Keeps the web view alive after its entry is erased, so its listeners can be dropped once the
  // lock is released. The mutex is not recursive: code reached under the lock must not ask for the
  // windows again.
  std::shared_ptr<Webview> gone;
  {
    std::lock_guard lock(windows_mutex_);
    auto it = std::find_if(windows_.begin(), windows_.end(), [&](auto& w) { return w.first->label() == label; });
    if (it == windows_.end()) return;
    gone = it->second;
    windows_.erase(it);
  }
  if (gone) events_.forget(*gone);
}

std::shared_ptr<Window> AppCore::window(std::string_view label) const {
  std::lock_guard lock(windows_mutex_);
  for (const auto& [w, v] : windows_)
    if (w->label() == label) return w;
  return nullptr;
}

std::vector<std::shared_ptr<Webview>> AppCore::webviews() const {
  std::lock_guard lock(windows_mutex_);
  // The copy shares ownership, so callers can walk it without the lock while windows come and go.
  // Windows without a web view are left out.
  std::vector<std::shared_ptr<Webview>> all;
  for (const auto& [w, v] : windows_)
    if (v) all.push_back(v);
  return all;
}

// These forwarders dereference the core, so a default-constructed handle must be given one before
// they are used.
Status AppHandle::register_plugin(std::unique_ptr<Plugin> plugin) const { return core_->add_plugin(std::move(plugin)); }
std::shared_ptr<Window> AppHandle::get_window(std::string_view label) const { return core_->window(label); }
void AppHandle::emit(std::string_view event, const Json& payload) const { core_->events().emit(event, payload); }
void AppHandle::emit_to(std::string_view window_label, std::string_view event, const Json& payload) const {
  core_->events().emit(event, payload, window_label);
}
void AppHandle::exit(int code) const { core_->backend().exit(code); }
void AppHandle::run_on_main(std::function<void()> work) const { core_->backend().post(std::move(work)); }
Runtime& AppHandle::runtime() const { return core_->runtime(); }
const AppConfig& AppHandle::config() const { return core_->context().config; }
const PackageInfo& AppHandle::package() const { return core_->context().package; }
void* AppHandle::state_ptr(std::type_index type) const { return core_->state(type); }

}  // namespace lumor::fw
