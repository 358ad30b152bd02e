#pragma once
// The announcement datagram: compact UTF-8 JSON, keys app, v, name, teacherNick (left out when
// there is none), port, code, in this order, at most 512 bytes.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "discovery/announce_info.hpp"

namespace lumor::discovery {

inline constexpr std::string_view ANNOUNCEMENT_APP = "lumor";
inline constexpr std::int64_t ANNOUNCEMENT_VERSION = 1;
inline constexpr std::size_t MAX_ANNOUNCEMENT_BYTES = 512;
inline constexpr std::uint16_t DISCOVERY_PORT = 47820;

struct Announcement {
  std::string app{ANNOUNCEMENT_APP};
  std::int64_t v = ANNOUNCEMENT_VERSION;
  std::string name;
  std::optional<TeacherNick> teacher_nick;
  std::uint16_t port = 0;
  std::string code;
};

// One of the room ports 47800..47819.
bool is_room_port(std::uint16_t port);

// The datagram bytes; nothing when they would exceed 512 bytes.
std::optional<std::string> write_announcement(const Announcement& announcement);

// Reads datagram bytes as an announcement (object, or the six fields as an array) without
// judging its values; nothing when the bytes are not of that shape.
std::optional<Announcement> read_announcement(std::string_view bytes);

}  // namespace lumor::discovery
