#pragma once
// The host's classroom state and the bodies of the three room commands.
#include <mutex>
#include <optional>
#include <string>

#include "classroom/asio.hpp"
#include "classroom/classroom_event.hpp"
#include "classroom/room_server.hpp"
#include "discovery/announcer.hpp"
#include "framework/json.hpp"
#include "framework/result.hpp"

namespace lumor::classroom {

inline constexpr const char* START_ERROR_PREFIX = "Sieťový režim sa nepodarilo spustiť: ";

// Lock order: `room_mutex` before any ClientMap; the two slot mutexes are never needed together
// here. Discarding the host stops a running announcer and room.
struct ClassroomHost {
  std::mutex announcer_mutex;
  std::optional<discovery::Announcer> announcer;  // guarded by announcer_mutex
  std::mutex room_mutex;
  std::optional<RoomServer> room;  // guarded by room_mutex
};

// Runs as a task: binds the room's port on the calling worker thread. The RoomAddress
// {"ip": text or null, "port": number}, or the error text with START_ERROR_PREFIX.
fw::Result<Json> classroom_start(ClassroomHost& host, asio::io_context& io, EventSink sink);

// Stops the announcer, then the room. Always null.
Json classroom_stop(ClassroomHost& host);

// How many clients `data` was queued for: every registered client when `to` is absent,
// otherwise the one with that id.
Json classroom_send(ClassroomHost& host, const std::optional<std::string>& to, const std::string& data);

// Stores a freshly started room; a room stored meanwhile by a racing start is stopped.
void store_room(ClassroomHost& host, RoomServer room);

}  // namespace lumor::classroom
