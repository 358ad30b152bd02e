/*
 * Runs the start, stop and send commands on the one room slot in ClassroomHost, which room_mutex
 * guards. A start looks at the slot, binds a new room with the lock released, and takes the lock
 * again to store it, so two racing starts can both bind and the later store wins.
 */
#include "classroom/classroom_host.hpp"

#include "classroom/lan_address.hpp"

namespace lumor::classroom {

namespace {
Json room_address(const std::optional<std::string>& ip, std::uint16_t port) {
  Json address = Json::object();
  address["ip"] = ip ? Json(*ip) : Json(nullptr);
  address["port"] = port;
  return address;
}
}  // namespace

fw::Result<Json> classroom_start(ClassroomHost& host, asio::io_context& io, EventSink sink) {
  {
    std::lock_guard lock(host.room_mutex);
    // Starting twice keeps the running room and its sink; only the address is read again, so a
    // changed network shows up in the answer.
    if (host.room) return room_address(lan_address(), host.room->port);
  }
  auto started = start_room(io, std::move(sink));
  if (!started) return fw::Error{START_ERROR_PREFIX + started.error()};
  // Read before the room is moved into the host below.
  const auto port = started.value().port;
  const auto ip = lan_address();
  store_room(host, std::move(started).value());
  return room_address(ip, port);
}

void store_room(ClassroomHost& host, RoomServer room) {
  std::lock_guard lock(host.room_mutex);
  host.room.reset();  // its destructor stops it
  host.room.emplace(std::move(room));
}

Json classroom_stop(ClassroomHost& host) {
  {
    std::lock_guard lock(host.announcer_mutex);
    if (host.announcer) {
      stop_announcer(*host.announcer);
      host.announcer.reset();
    }
  }
  {
    std::lock_guard lock(host.room_mutex);
    if (host.room) {
      stop_room(*host.room);
      host.room.reset();
    }
  }
  return nullptr;
}

Json classroom_send(ClassroomHost& host, const std::optional<std::string>& to, const std::string& data) {
  std::lock_guard lock(host.room_mutex);
  if (!host.room) return 0;
  return send_to_clients(*host.room->clients, to, data);
}

}  // namespace lumor::classroom
