// A pupil's reading of one datagram: only a whole, valid announcement makes a room, and a room
// written back as an announcement reads as the same room.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "discovery/announcement.hpp"
#include "discovery/room.hpp"
#include "fuzz/fuzz_check.hpp"

using namespace lumor;
using namespace lumor::discovery;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view datagram(reinterpret_cast<const char*>(data), size);
  constexpr std::uint32_t sender = 0xAC1F0001;  // 172.31.0.1
  const auto room = room_from_datagram(datagram, sender);
  // 0x7F000001 is 127.0.0.1. This stands before the early return, so it is tested with every
  // input, including those that would make a room from another sender.
  fuzz::check(!room_from_datagram(datagram, 0x7F000001), "a loopback sender is never heard");
  if (!room) return 0;
  // From here on the datagram was accepted, so these checks bind the reader only for input that
  // made a room.
  fuzz::check(size <= MAX_ANNOUNCEMENT_BYTES, "at most 512 bytes make a room");
  fuzz::check(!holds_nul_byte(datagram), "nothing follows the announcement");
  fuzz::check(room->ip == "172.31.0.1", "the room's address is the sender's");
  // The app name and version come from the constants; the rest is taken from the room just read.
  const auto bytes = write_announcement(Announcement{std::string(ANNOUNCEMENT_APP), ANNOUNCEMENT_VERSION, room->name,
                                                     room->teacher_nick, room->port, room->code});
  fuzz::check(bytes.has_value(), "a room's announcement fits a datagram");
  // The same sender is used again, and fields are compared rather than bytes, so the rewritten
  // datagram may differ from the input in form.
  const auto again = room_from_datagram(*bytes, sender);
  fuzz::check(again && again->name == room->name && again->code == room->code &&
                  again->teacher_nick == room->teacher_nick && again->port == room->port,
              "a room written back reads as the same room");
  return 0;
}
