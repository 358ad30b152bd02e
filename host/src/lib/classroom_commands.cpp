/*
 * Connects calls from the page to the classroom and discovery modules: a body reads the arguments
 * it takes, calls its module, and turns the result into a resolve or a reject. Start, stop, send
 * and announce work on the one ClassroomHost the app manages, while discover needs only the I/O
 * runtime and answers later from a callback.
 */
#include "lib/classroom_commands.hpp"

#include "classroom/classroom_host.hpp"
#include "discovery/announce_info.hpp"
#include "discovery/classroom_announce.hpp"
#include "discovery/classroom_discover.hpp"
#include "framework/args.hpp"
#include "framework/runtime.hpp"

namespace lumor {

void classroom_start(fw::Invoke& call) {
  auto& host = call.app.state<classroom::ClassroomHost>();
  // The callback holds its own copy of the app handle, since events can arrive after this call has
  // been answered and destroyed.
  auto started = classroom::classroom_start(host, call.app.runtime().io(),
                                            [app = call.app](std::string_view event, Json payload) {
                                              app.emit(event, payload);
                                            });
  if (started) call.responder.resolve(std::move(started).value());
  else call.responder.reject(started.error());
}

void classroom_stop(fw::Invoke& call) {
  call.responder.resolve(classroom::classroom_stop(call.app.state<classroom::ClassroomHost>()));
}

void classroom_send(fw::Invoke& call) {
  bool ok = true;
  // An absent "to" is fine and leaves the optional empty. ok turns false only for a value that
  // cannot be read, and the helper has then answered the call, so the body just returns.
  auto to = fw::optional_arg<std::string>(call, "to", ok);
  if (!ok) return;
  auto data = fw::required_arg<std::string>(call, "data");
  if (!data) return;
  call.responder.resolve(classroom::classroom_send(call.app.state<classroom::ClassroomHost>(), to, *data));
}

void classroom_announce(fw::Invoke& call) {
  // Read by hand because the value goes to read_announce_info as raw JSON. A missing key, a
  // repeated key and an unreadable value are told apart, but share the same invalid-argument
  // wording.
  auto info = call.args.find("info");
  if (info == call.args.end())
    return call.responder.reject(
        fw::invalid_args_text(call.command, "info", fw::missing_key_text(call.command, "info")));
  if (auto repeated = fw::repeated_key_text(call, "info"))
    return call.responder.reject(fw::invalid_args_text(call.command, "info", *repeated));
  auto read = discovery::read_announce_info(*info);
  if (!read) return call.responder.reject(fw::invalid_args_text(call.command, "info", read.error()));
  auto announced =
      discovery::classroom_announce(call.app.state<classroom::ClassroomHost>(), call.app.runtime().io(), read.value());
  if (announced) call.responder.resolve(std::move(announced).value());
  else call.responder.reject(announced.error());
}

void classroom_discover(fw::Invoke& call) {
  std::optional<std::uint64_t> seconds;
  // A missing key and an explicit null mean the same: seconds stays empty and the module decides.
  if (auto given = call.args.find("seconds"); given != call.args.end() && !given->is_null()) {
    // The JSON parser stores 5 as unsigned, -5 as signed and 5.0 as floating point, so only the
    // first gets past this test.
    if (!given->is_number_unsigned())
      return call.responder.reject(fw::invalid_args_text(
          call.command, "seconds", "invalid value: " + compact(*given) + ", expected a non-negative integer"));
    seconds = given->get<std::uint64_t>();
  }
  // The responder is copied into the callback because call may be gone by the time the rooms are
  // known.
  discovery::classroom_discover(call.app.runtime().io(), seconds, [responder = call.responder](fw::Result<Json> rooms) {
    if (rooms) responder.resolve(std::move(rooms).value());
    else responder.reject(rooms.error());
  });
}

}  // namespace lumor
