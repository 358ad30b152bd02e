#pragma once
// The description of a room that the teacher's page hands to `classroom_announce`.
#include <cstdint>
#include <optional>
#include <string>

#include "framework/json.hpp"
#include "framework/result.hpp"

namespace lumor::discovery {

// Indices into the page's nickname word lists; read as 0..65535, announced only up to 255.
struct TeacherNick {
  std::uint16_t adjective = 0;
  std::uint16_t animal = 0;
  bool operator==(const TeacherNick&) const = default;
};

inline constexpr std::uint16_t MAX_NICK_INDEX = 255;

inline bool within_nick_limit(const TeacherNick& nick) {
  return nick.adjective <= MAX_NICK_INDEX && nick.animal <= MAX_NICK_INDEX;
}

struct AnnounceInfo {
  std::string name;
  std::optional<TeacherNick> teacher_nick;  // absent and null alike
  std::string code;
};

// {"adjective", "animal"}, the form every writer sends.
Json teacher_nick_json(const TeacherNick& nick);

// {"adjective", "animal"} or [adjective, animal]. The error is the reader's message.
fw::Result<TeacherNick> read_teacher_nick(const Json& value);
// A missing or null field gives no nickname.
fw::Result<std::optional<TeacherNick>> read_optional_teacher_nick(const Json* field);

// {"name", "teacherNick"?, "code"} or [name, teacherNick, code]; other keys are ignored.
fw::Result<AnnounceInfo> read_announce_info(const Json& value);

}  // namespace lumor::discovery
