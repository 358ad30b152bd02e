/*
 * Finds a page command by name in a fixed table and runs its body, either right here or as a task
 * on the runtime. A new command needs only a row in the table, with the mode that suits how long
 * its body can block.
 */
#include "lib/commands.hpp"

#include <string_view>

#include "framework/runtime.hpp"
#include "lib/classroom_commands.hpp"
#include "lib/file_commands.hpp"
#include "lib/update_commands.hpp"
#include "lib/window_commands.hpp"

namespace lumor {
namespace {

// A sync body runs on the thread that called dispatch_command and holds it up until it returns;
// bodies that wait, for instance for a file dialog, are tasks.
enum class Mode { sync, task };

struct Command {
  std::string_view name;
  Mode mode;
  void (*body)(fw::Invoke&);
};

constexpr Command commands[] = {
    {"focus_lock", Mode::sync, focus_lock},
    {"fullscreen_get", Mode::sync, fullscreen_get},
    {"fullscreen_set", Mode::sync, fullscreen_set},
    {"platform_info", Mode::sync, platform_info},
    {"install_info", Mode::sync, install_info},
    {"update_install_on_close", Mode::sync, update_install_on_close},
    {"update_close_now", Mode::sync, update_close_now},
    {"backup_save_file", Mode::task, backup_save_file},
    {"backup_open_file", Mode::task, backup_open_file},
    {"file_save_binary", Mode::task, file_save_binary},
    {"classroom_start", Mode::task, classroom_start},
    {"classroom_stop", Mode::sync, classroom_stop},
    {"classroom_send", Mode::sync, classroom_send},
    {"classroom_announce", Mode::task, classroom_announce},
    {"classroom_discover", Mode::task, classroom_discover},
};

}  // namespace

bool dispatch_command(fw::Invoke& call) {
  for (const auto& command : commands) {
    // Names must match exactly. With no match the call is left untouched, so the caller can still
    // reject it.
    if (command.name != call.command) continue;
    if (command.mode == Mode::sync) {
      command.body(call);
    } else {
      // Fetched before the spawn, because call.app moves into the task together with the call.
      auto& runtime = call.app.runtime();
      // The task owns the call, which therefore outlives this function; mutable is needed because
      // bodies take a non-const reference.
      runtime.spawn([body = command.body, moved = std::move(call)]() mutable { body(moved); });
    }
    return true;
  }
  return false;
}

}  // namespace lumor
