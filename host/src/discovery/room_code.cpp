/*
 * Checks a text against the fixed shape of a room code, length first and then each position.
 */
#include "discovery/room_code.hpp"

namespace lumor::discovery {

namespace {
constexpr std::size_t ROOM_CODE_LENGTH = 9;
constexpr std::size_t DASH_POSITION = 4;

bool is_room_code_character(char c) {
  if (c >= '0' && c <= '9') return true;
  return c >= 'A' && c <= 'Z' && c != 'I' && c != 'L' && c != 'O' && c != 'U';
}
}  // namespace

bool is_room_code(std::string_view text) {
  if (text.size() != ROOM_CODE_LENGTH) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // ABCD-1234 passes; ABCD1-234 fails at index 4, where only the dash will do.
    const bool ok = i == DASH_POSITION ? text[i] == '-' : is_room_code_character(text[i]);
    if (!ok) return false;
  }
  return true;
}

}  // namespace lumor::discovery
