/*
 * Converts nicknames to JSON, and nicknames and room descriptions from it. The readers split a
 * value into fields with record_fields, then read them one by one; the first failure ends the read
 * and its message becomes the result.
 */
#include "discovery/announce_info.hpp"

#include "discovery/json_record.hpp"

namespace lumor::discovery {

Json teacher_nick_json(const TeacherNick& nick) {
  Json object = Json::object();
  object["adjective"] = nick.adjective;
  object["animal"] = nick.animal;
  return object;
}

// Only the 16-bit range is applied here: an index of 300 is read, and announcement_bytes later
// refuses it through within_nick_limit.
fw::Result<TeacherNick> read_teacher_nick(const Json& value) {
  auto fields = record_fields<2>(value, {"adjective", "animal"}, "TeacherNick");
  if (!fields) return fw::Error{fields.error()};
  auto adjective = read_u16(fields.value()[0], "adjective");
  if (!adjective) return fw::Error{adjective.error()};
  auto animal = read_u16(fields.value()[1], "animal");
  if (!animal) return fw::Error{animal.error()};
  return TeacherNick{adjective.value(), animal.value()};
}

// An empty optional inside a successful result means "no nickname"; a nickname that is present but
// malformed is still an error, not treated as absent.
fw::Result<std::optional<TeacherNick>> read_optional_teacher_nick(const Json* field) {
  if (!field || field->is_null()) return std::optional<TeacherNick>{};
  auto nick = read_teacher_nick(*field);
  if (!nick) return fw::Error{nick.error()};
  return std::optional<TeacherNick>{nick.value()};
}

fw::Result<AnnounceInfo> read_announce_info(const Json& value) {
  auto fields = record_fields<3>(value, {"name", "teacherNick", "code"}, "AnnounceInfo");
  if (!fields) return fw::Error{fields.error()};
  const auto& [name_field, nick_field, code_field] = fields.value();
  auto name = read_string(name_field, "name");
  if (!name) return fw::Error{name.error()};
  auto nick = read_optional_teacher_nick(nick_field);
  if (!nick) return fw::Error{nick.error()};
  auto code = read_string(code_field, "code");
  if (!code) return fw::Error{code.error()};
  return AnnounceInfo{std::move(name).value(), nick.value(), std::move(code).value()};
}

}  // namespace lumor::discovery
