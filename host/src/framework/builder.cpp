/*
 * Collects the parts of an app and turns them into a running one. build moves the parts into an
 * AppCore, so a Builder serves for a single build. App::run then enters the backend's loop, and
 * inside it creates the windows and calls the setup hook. Failures in build come back as an Error,
 * while a failed window or setup hook aborts the process.
 */
#include "framework/builder.hpp"

#include <cstdio>
#include <cstdlib>

#include "framework/plugins/core_plugins.hpp"

namespace lumor::fw {

Builder& Builder::plugin(std::unique_ptr<Plugin> plugin) {
  plugins_.push_back(std::move(plugin));
  return *this;
}
Builder& Builder::setup(SetupHook hook) {
  setup_ = std::move(hook);
  return *this;
}
Builder& Builder::on_window_event(WindowEventHandler handler) {
  window_events_ = std::move(handler);
  return *this;
}
Builder& Builder::invoke_handler(CommandHandler handler) {
  commands_ = std::move(handler);
  return *this;
}

Result<App> Builder::build(Context context, std::unique_ptr<Backend> backend) {
  auto core = std::make_shared<AppCore>(std::move(context), std::move(backend));
  core->states = std::move(states_);
  core->setup = std::move(setup_);
  core->window_event_handler = std::move(window_events_);
  core->command_handler = std::move(commands_);
  // before_start comes ahead of the backend's init and gets only the config; the core plugins,
  // fetched further down, are not part of this round.
  for (auto& plugin : plugins_)
    if (auto status = plugin->before_start(core->context().config); !status)
      return Error{"plugin " + std::string(plugin->name()) + " failed to start: " + status.error()};
  if (auto status = core->backend().init(*core); !status) return Error{status.error()};
  // Core plugins go first, then the app's own in the order they were given.
  auto plugins = core_plugins();
  for (auto& plugin : plugins_) plugins.push_back(std::move(plugin));
  plugins_.clear();
  for (auto& plugin : plugins) {
    // Copied now, because the plugin has been moved away by the time the error text needs its
    // name.
    std::string name(plugin->name());
    if (auto status = core->add_plugin(std::move(plugin)); !status)
      return Error{"plugin " + name + " failed to initialize: " + status.error()};
  }
  return App(std::move(core));
}

namespace {
[[noreturn]] void fatal(const std::string& message) {
  std::fprintf(stderr, "%s\n", message.c_str());
  std::fflush(stderr);
  std::abort();
}
}  // namespace

void App::run() {
  auto core = core_;
  int code = core->backend().run([core] {
    for (const auto& window : core->context().config.windows) {
      if (!window.create) continue;
      auto created = core->backend().create_window(window);
      if (!created) fatal("failed to create window " + window.label + ": " + created.error());
    }
    // The hook runs after the configured windows have been created.
    if (core->setup)
      if (auto status = core->setup(core->handle()); !status) fatal("failed to set up the app: " + status.error());
  });
  // Ends the process, so run does not return to its caller and the destructors of local objects,
  // `core` among them, do not run.
  std::exit(code);
}

}  // namespace lumor::fw
