/*
 * Turns an announcement into datagram bytes and back. Writing enforces the size limit but not the
 * values, and reading checks shape and types only, so range checks such as is_room_port are left
 * to the callers.
 */
#include "discovery/announcement.hpp"

#include "classroom/room_server.hpp"
#include "discovery/json_record.hpp"

namespace lumor::discovery {

bool is_room_port(std::uint16_t port) {
  return port >= classroom::ROOM_PORT_FIRST && port <= classroom::ROOM_PORT_LAST;
}

std::optional<std::string> write_announcement(const Announcement& announcement) {
  Json datagram = Json::object();
  datagram["app"] = announcement.app;
  datagram["v"] = announcement.v;
  datagram["name"] = announcement.name;
  if (announcement.teacher_nick) datagram["teacherNick"] = teacher_nick_json(*announcement.teacher_nick);
  datagram["port"] = announcement.port;
  datagram["code"] = announcement.code;
  auto bytes = compact(datagram);
  // The limit counts encoded bytes, so JSON syntax, escapes and multi-byte letters all use it up;
  // 512 bytes pass and 513 do not.
  if (bytes.size() > MAX_ANNOUNCEMENT_BYTES) return std::nullopt;
  return bytes;
}

std::optional<Announcement> read_announcement(std::string_view bytes) {
  const auto value = parse_unique_keys(bytes);
  if (!value) return std::nullopt;
  auto fields = record_fields<6>(*value, {"app", "v", "name", "teacherNick", "port", "code"}, "Announcement");
  if (!fields) return std::nullopt;
  const auto& [app, v, name, nick, port, code] = fields.value();
  auto app_text = read_string(app, "app");
  auto version = read_i64(v, "v");
  auto name_text = read_string(name, "name");
  auto teacher_nick = read_optional_teacher_nick(nick);
  auto room_port = read_u16(port, "port");
  auto code_text = read_string(code, "code");
  // One unreadable field discards the whole datagram, and the separate error messages are dropped.
  // A missing or null nickname is no failure, since its reader then succeeds with an empty
  // optional.
  if (!app_text || !version || !name_text || !teacher_nick || !room_port || !code_text) return std::nullopt;
  return Announcement{std::move(app_text).value(), version.value(), std::move(name_text).value(),
                      teacher_nick.value(),        room_port.value(), std::move(code_text).value()};
}

}  // namespace lumor::discovery
