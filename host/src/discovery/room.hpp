#pragma once
// What a pupil's discovery keeps of the announcements it hears.
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "discovery/announce_info.hpp"
#include "framework/json.hpp"

namespace lumor::discovery {

inline constexpr std::size_t MAX_ROOMS = 50;

struct Room {
  std::string ip;  // the sender's address, dotted decimal
  std::uint16_t port = 0;
  std::string name;
  std::optional<TeacherNick> teacher_nick;
  std::string code;
};

// The room a datagram announces, or nothing when any check fails: at most 512 bytes, a private
// IPv4 sender, the announcement's shape, then app, v, port, name, code and nickname in turn.
std::optional<Room> room_from_datagram(std::string_view datagram, std::uint32_t sender_host_order);

// At most MAX_ROOMS rooms by (ip, port): the first 50 keys heard are kept, each with its latest
// announcement.
class RoomList {
 public:
  void add(Room room);
  // By name, then ip (both byte by byte), then port.
  std::vector<Room> sorted() const;

 private:
  std::map<std::pair<std::string, std::uint16_t>, Room> rooms_;
};

// {"ip", "port", "name", "teacherNick" (object or null), "code"} for each room, in list order.
Json rooms_json(const std::vector<Room>& rooms);

}  // namespace lumor::discovery
