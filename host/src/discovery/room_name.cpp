/*
 * Cleans a class name for sending and checks a received one, both by Unicode code point rather
 * than by byte. clean_room_name decodes the whole text, trims and filters it, then encodes it
 * again; is_announced_room_name reads the text in place and changes nothing. Both share
 * next_code_point, so they count characters alike.
 */
#include "discovery/room_name.hpp"

#include <algorithm>
#include <vector>

namespace lumor::discovery {

namespace {

constexpr char32_t REPLACEMENT_CHARACTER = 0xFFFD;

bool is_control(char32_t c) { return c <= 0x1F || (c >= 0x7F && c <= 0x9F); }

// Unicode's White_Space property.
bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// Reads the code point at `i` and moves past it. Parsed JSON text is valid UTF-8 already; a stray
// bad byte reads as U+FFFD instead of failing.
char32_t next_code_point(std::string_view text, std::size_t& i) {
  // The caller must keep `i` below the text's size. Bytes E2 82 AC: the lead gives length 3 and
  // bits 2, then 0x82, then 0x20AC.
  const auto lead = static_cast<unsigned char>(text[i]);
  const std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
  char32_t point = length == 1 ? lead : length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
  bool valid = length != 0 && i + length <= text.size();
  for (std::size_t k = 1; valid && k < length; ++k) {
    const auto next = static_cast<unsigned char>(text[i + k]);
    valid = (next & 0xC0) == 0x80;
    point = point << 6 | (next & 0x3F);
  }
  // Indexed by sequence length. An overlong form such as C0 80 decodes to 0, below the 0x80 that
  // two bytes must reach, and is refused.
  static constexpr char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
  valid = valid && point >= smallest[length] && point <= 0x10FFFF && !(point >= 0xD800 && point <= 0xDFFF);
  // A bad sequence costs one byte only, so the callers' loops always advance and reading resumes
  // at the next byte.
  i += valid ? length : 1;
  return valid ? point : REPLACEMENT_CHARACTER;
}

std::vector<char32_t> decode_utf8(std::string_view text) {
  std::vector<char32_t> points;
  points.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) points.push_back(next_code_point(text, i));
  return points;
}

// Splits the code point into six-bit groups, high bits first: 0x20AC becomes E2 82 AC.
void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | c >> 6);
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | c >> 12);
    out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | c >> 18);
    out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
    out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace

std::string clean_room_name(std::string_view text) {
  const auto points = decode_utf8(text);
  auto first = std::find_if_not(points.begin(), points.end(), is_white_space);
  // The backward search stops at `first`, so a text of white space alone gives an empty range and
  // an empty name.
  auto last = std::find_if_not(points.rbegin(), std::make_reverse_iterator(first), is_white_space).base();
  std::string cleaned;
  std::size_t kept = 0;
  // Dropped control characters do not count towards the limit. Trimming is already done, so white
  // space behind a leading control character stays.
  for (auto it = first; it != last && kept < MAX_ROOM_NAME_LENGTH; ++it) {
    if (is_control(*it)) continue;
    append_utf8(cleaned, *it);
    ++kept;
  }
  return cleaned;
}

bool is_announced_room_name(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < text.size(); ++count) {
    // The count is tested before reading on: 20 code points pass, a 21st is refused. An empty name
    // passes.
    if (count == MAX_ROOM_NAME_LENGTH || is_control(next_code_point(text, i))) return false;
  }
  return true;
}

}  // namespace lumor::discovery
