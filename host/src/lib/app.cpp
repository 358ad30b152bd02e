/*
 * Lists what the app registers with the framework and defines two of the callbacks the framework
 * calls later. Plugins, shared state and handlers go into the builder first; setup runs once there
 * is an app handle, starts the keyboard thread and adds the updater plugin.
 */
#include "lib/app.hpp"

#include <cstdio>
#include <cstdlib>
#include <thread>

#include "classroom/classroom_host.hpp"
#include "framework/plugins/dialog.hpp"
#include "framework/plugins/notification.hpp"
#include "framework/plugins/opener.hpp"
#include "framework/plugins/single_instance.hpp"
#include "framework/plugins/updater.hpp"
#include "lib/commands.hpp"
#include "lib/fatal.hpp"
#include "lib/focus_lock.hpp"
#include "lib/window_events.hpp"

namespace lumor {

// The new process's arguments and directory are ignored. Restoring comes before focusing, and both
// results are dropped because a failure has nobody to be reported to.
void on_second_instance(const fw::AppHandle& app, std::vector<std::string>, std::string) {
  auto window = app.get_window("main");
  if (!window) return;
  (void)window->unminimize();
  (void)window->set_focus();
}

fw::Status setup(const fw::AppHandle& app) {
  try {
    // Nothing joins this thread, so it may only touch data that lives as long as the process, such
    // as the global FOCUS_LOCKED.
    std::thread(focus_lock_thread).detach();
  } catch (const std::system_error& e) {
    fatal_error(std::string("failed to start the keyboard thread: ") + e.what());
  }
  return app.register_plugin(std::make_unique<fw::UpdaterPlugin>());
}

fw::Builder app_builder() {
  fw::Builder builder;
  builder.plugin(std::make_unique<fw::SingleInstancePlugin>(on_second_instance))
      .plugin(std::make_unique<fw::OpenerPlugin>())
      .plugin(std::make_unique<fw::DialogPlugin>())
      .plugin(std::make_unique<fw::NotificationPlugin>());
  // The classroom commands look this object up by its type, so it must be registered under exactly
  // ClassroomHost.
  builder.manage(std::make_shared<classroom::ClassroomHost>());
  builder.setup(setup).on_window_event(on_window_event).invoke_handler(dispatch_command);
  return builder;
}

}  // namespace lumor
