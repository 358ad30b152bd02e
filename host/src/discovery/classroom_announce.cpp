/*
 * Builds a checked datagram for the running room and places it in the host's announcer slot. The
 * port is looked up first, then the bytes are validated, and only then is the slot touched, so a
 * refused request leaves a running announcer as it was. The room and announcer mutexes are held
 * one after the other, not together.
 */
#include "discovery/classroom_announce.hpp"

#include <optional>

#include "discovery/announce_loop.hpp"
#include "discovery/announcement.hpp"
#include "discovery/room_code.hpp"
#include "discovery/room_name.hpp"

namespace lumor::discovery {

namespace {

std::optional<std::uint16_t> running_room_port(classroom::ClassroomHost& host) {
  std::lock_guard lock(host.room_mutex);
  if (!host.room) return std::nullopt;
  return host.room->port;
}

// A running announcer keeps its schedule and sends the new bytes from its next tick.
void hand_to_announcer(classroom::ClassroomHost& host, std::string bytes, const StartAnnouncer& start) {
  std::lock_guard lock(host.announcer_mutex);
  if (host.announcer) {
    // The announce task reads the bytes under this mutex alone, so holding announcer_mutex would
    // not keep it out.
    std::lock_guard payload_lock(host.announcer->payload->mutex);
    host.announcer->payload->bytes = std::move(bytes);
    return;
  }
  auto payload = std::make_shared<AnnouncePayload>();
  payload->bytes = std::move(bytes);
  auto [stop, stop_receiver] = classroom::make_stop_signal();
  // `payload` is copied here and moved only into the slot below, so task and slot share one
  // object. If the start throws, the slot stays empty and the local sender fires as it is
  // destroyed.
  start(payload, std::move(stop_receiver));
  host.announcer.emplace(std::move(stop), std::move(payload));
}

}  // namespace

fw::Result<std::string> announcement_bytes(const AnnounceInfo& info, std::uint16_t room_port) {
  Announcement announcement;
  announcement.name = clean_room_name(info.name);
  announcement.teacher_nick = info.teacher_nick;
  announcement.port = room_port;
  announcement.code = info.code;
  if (!is_room_port(room_port) || !is_room_code(info.code) ||
      (info.teacher_nick && !within_nick_limit(*info.teacher_nick))) {
    return fw::Error{INVALID_ANNOUNCEMENT_TEXT};
  }
  // Valid fields can still be too long together, for instance through a long name, and that gives
  // the same error text.
  auto bytes = write_announcement(announcement);
  if (!bytes) return fw::Error{INVALID_ANNOUNCEMENT_TEXT};
  return std::move(*bytes);
}

fw::Result<Json> announce_room(classroom::ClassroomHost& host, const AnnounceInfo& info, const StartAnnouncer& start) {
  const auto room_port = running_room_port(host);
  if (!room_port) return fw::Error{NO_ROOM_TEXT};
  auto bytes = announcement_bytes(info, *room_port);
  if (!bytes) return fw::Error{bytes.error()};
  hand_to_announcer(host, std::move(bytes).value(), start);
  return Json(nullptr);
}

fw::Result<Json> classroom_announce(classroom::ClassroomHost& host, boost::asio::io_context& io,
                                    const AnnounceInfo& info) {
  // Capturing `io` by reference works because announce_room calls this before it returns and does
  // not store it.
  return announce_room(host, info, [&io](std::shared_ptr<AnnouncePayload> payload, classroom::StopReceiver stop) {
    const udp::endpoint destination(asio::ip::address_v4::broadcast(), DISCOVERY_PORT);
    asio::co_spawn(asio::make_strand(io), announce_loop(destination, std::move(payload), std::move(stop)),
                   asio::detached);
  });
}

}  // namespace lumor::discovery
