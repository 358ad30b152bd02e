#pragma once
// The command that makes the running room findable, and the announcer slot it fills.
#include <functional>
#include <memory>
#include <string>

#include "classroom/classroom_host.hpp"
#include "classroom/stop_signal.hpp"
#include "discovery/announce_info.hpp"
#include "discovery/announcer.hpp"
#include "framework/json.hpp"
#include "framework/result.hpp"

namespace lumor::discovery {

inline constexpr const char* NO_ROOM_TEXT = "Učebňa nebeží.";
inline constexpr const char* INVALID_ANNOUNCEMENT_TEXT = "Neplatný ohlas učebne.";

// Starts the announce task for a new announcer, detached.
using StartAnnouncer = std::function<void(std::shared_ptr<AnnouncePayload> payload, classroom::StopReceiver stop)>;

// Null, or NO_ROOM_TEXT when no room runs, or INVALID_ANNOUNCEMENT_TEXT when a check fails.
// The first call starts the announcer on `io` (first datagram at once, then every 2 s to
// 255.255.255.255:47820); later calls only replace the datagram.
fw::Result<Json> classroom_announce(classroom::ClassroomHost& host, boost::asio::io_context& io,
                                    const AnnounceInfo& info);

// The same with the announce task's start handed in.
fw::Result<Json> announce_room(classroom::ClassroomHost& host, const AnnounceInfo& info, const StartAnnouncer& start);

// The datagram for `info` in a room on `room_port`: the name cleaned, then the room port, the
// code and the nickname checked.
fw::Result<std::string> announcement_bytes(const AnnounceInfo& info, std::uint16_t room_port);

}  // namespace lumor::discovery
