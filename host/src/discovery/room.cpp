/*
 * Turns received datagrams into rooms, collects them and writes them out as JSON.
 * room_from_datagram filters a datagram, RoomList::add stores the room under its address and port,
 * and sorted gives the copy that rooms_json lists. The address comes from the sender, not from the
 * announcement's text.
 */
#include "discovery/room.hpp"

#include <algorithm>
#include <array>
#include <cstring>

#include "discovery/announcement.hpp"
#include "discovery/private_ipv4.hpp"
#include "discovery/room_code.hpp"
#include "discovery/room_name.hpp"
#include "platform/network.hpp"

namespace lumor::discovery {

namespace {

// The reverse of reading octets into a host-order number: the high byte goes first in memory,
// which is the network order format_ipv4 is given here.
std::string dotted(std::uint32_t host_order) {
  const std::array<unsigned char, 4> octets{static_cast<unsigned char>(host_order >> 24),
                                            static_cast<unsigned char>(host_order >> 16),
                                            static_cast<unsigned char>(host_order >> 8),
                                            static_cast<unsigned char>(host_order)};
  std::uint32_t network_order = 0;
  std::memcpy(&network_order, octets.data(), octets.size());
  return platform::format_ipv4(network_order);
}

}  // namespace

std::optional<Room> room_from_datagram(std::string_view datagram, std::uint32_t sender_host_order) {
  // Size and sender are checked before parsing, so an oversized or foreign datagram costs no JSON
  // work.
  if (datagram.size() > MAX_ANNOUNCEMENT_BYTES) return std::nullopt;
  if (!is_private_ipv4(sender_host_order)) return std::nullopt;
  auto announcement = read_announcement(datagram);
  if (!announcement) return std::nullopt;
  if (announcement->app != ANNOUNCEMENT_APP) return std::nullopt;
  if (announcement->v != ANNOUNCEMENT_VERSION) return std::nullopt;
  if (!is_room_port(announcement->port)) return std::nullopt;
  if (!is_announced_room_name(announcement->name)) return std::nullopt;
  if (!is_room_code(announcement->code)) return std::nullopt;
  const auto& nick = announcement->teacher_nick;
  // An absent nickname is accepted; only one that is present must keep the limit.
  if (nick && !within_nick_limit(*nick)) return std::nullopt;
  return Room{dotted(sender_host_order), announcement->port, std::move(announcement->name), nick,
              std::move(announcement->code)};
}

void RoomList::add(Room room) {
  // The key copies the address, so it stays valid when the room is moved below.
  auto key = std::make_pair(room.ip, room.port);
  auto held = rooms_.find(key);
  if (held != rooms_.end()) {
    // A known key is updated even when the list is full; the limit holds back new keys only.
    held->second = std::move(room);
  } else if (rooms_.size() < MAX_ROOMS) {
    rooms_.emplace(std::move(key), std::move(room));
  }
}

std::vector<Room> RoomList::sorted() const {
  std::vector<Room> list;
  list.reserve(rooms_.size());
  for (const auto& [key, room] : rooms_) list.push_back(room);
  // std::string compares as unsigned bytes, which is UTF-8 code point order.
  std::sort(list.begin(), list.end(), [](const Room& a, const Room& b) {
    return std::tie(a.name, a.ip, a.port) < std::tie(b.name, b.ip, b.port);
  });
  return list;
}

Json rooms_json(const std::vector<Room>& rooms) {
  Json list = Json::array();
  for (const auto& room : rooms) {
    Json entry = Json::object();
    entry["ip"] = room.ip;
    entry["port"] = room.port;
    entry["name"] = room.name;
    // The key is written even without a nickname, as null.
    entry["teacherNick"] = room.teacher_nick ? teacher_nick_json(*room.teacher_nick) : Json(nullptr);
    entry["code"] = room.code;
    list.push_back(std::move(entry));
  }
  return list;
}

}  // namespace lumor::discovery
