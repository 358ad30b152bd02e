// The teacher's room description, from the page's text to the datagram a pupil reads: whatever the
// host cleans and passes reaches the receiver unchanged.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "discovery/announce_info.hpp"
#include "discovery/announcement.hpp"
#include "discovery/json_record.hpp"
#include "discovery/room.hpp"
#include "discovery/room_code.hpp"
#include "discovery/room_name.hpp"
#include "framework/page_message.hpp"
#include "fuzz/fuzz_check.hpp"

using namespace lumor;
using namespace lumor::discovery;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto value = parse_unique_keys(text);
  const auto page = fw::parse_page_message(text);
  // The nesting limit belongs to the page reader alone, so a text refused for it may still be a
  // record to the other reader.
  if (value && !page.error.starts_with("nested deeper")) {
    fuzz::check(page.value == *value && !page.repeated_keys.first(), "the two readers agree on a record");
  } else if (!page.value.is_discarded()) {
    // Here only the page reader kept the value. It reports a repeated key beside the value, while
    // the other reader refuses the text, so a repeat or a leading byte order mark must explain the
    // difference.
    fuzz::check(page.repeated_keys.first().has_value() || text.starts_with("\xEF\xBB\xBF"),
                "a record is refused only for a repeat, a byte order mark or bad JSON");
  }
  if (!value) return 0;
  const auto info = read_announce_info(*value);
  if (!info) return 0;

  Announcement announcement;
  // The name is cleaned before it is sent, so the arriving room is compared with the cleaned name,
  // not with the page's text.
  announcement.name = clean_room_name(info.value().name);
  announcement.teacher_nick = info.value().teacher_nick;
  announcement.port = 47803;
  announcement.code = info.value().code;
  // A bad code or an overlong nick ends the input without a breach: the properties below are
  // promised only for descriptions that pass these checks.
  if (!is_room_code(announcement.code)) return 0;
  if (announcement.teacher_nick && !within_nick_limit(*announcement.teacher_nick)) return 0;
  const auto bytes = write_announcement(announcement);
  fuzz::check(bytes.has_value(), "a checked announcement always fits a datagram");
  const auto room = room_from_datagram(*bytes, 0xC0A8010A);
  fuzz::check(room.has_value(), "a pupil accepts every announcement the host sends");
  fuzz::check(room->name == announcement.name && room->code == announcement.code &&
                  room->teacher_nick == announcement.teacher_nick && room->port == announcement.port,
              "the room arrives unchanged");
  return 0;
}
