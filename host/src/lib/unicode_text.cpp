/*
 * Takes text apart into code points one at a time and, for the conversions, writes each back as
 * UTF-8. The functions that read UTF-8 share next_scalar, which moves the caller's position on by
 * at least one byte even for bad input, so their loops end. On a bad sequence is_utf8 stops with
 * false, while the others put U+FFFD in its place and go on.
 */
#include "lib/unicode_text.hpp"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <optional>

namespace lumor {
namespace {

constexpr char32_t replacement = 0xFFFD;

// Expects a code up to 0x10FFFF that is no surrogate, and does not check it. U+20AC takes the
// three-byte branch and becomes E2 82 AC.
void append_utf8(std::string& out, char32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// Decodes one scalar value at `at` and advances past it; a bad sequence gives nothing and
// advances past its longest valid-looking start, as the Unicode standard recommends.
std::optional<char32_t> next_scalar(std::string_view bytes, std::size_t& at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  const unsigned lead = byte(at++);
  if (lead < 0x80) return lead;
  std::size_t length;
  char32_t code;
  unsigned low = 0x80, high = 0xBF;  // allowed range of the second byte
  // C0 and C1 are left out because they could only begin overlong forms of ASCII characters.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, code = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, code = lead & 0x0F;
    // E0 followed by less than A0 would be an overlong form of a code below 0x800; F0 below 90 is
    // the same for 0x10000, and F4 above 8F would pass 0x10FFFF.
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, code = lead & 0x07;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return std::nullopt;
  }
  for (std::size_t k = 1; k < length; ++k) {
    if (at >= bytes.size()) return std::nullopt;
    const unsigned next = byte(at);
    // The byte that does not fit is not consumed, so the next call starts with it: E2 41 gives one
    // failure and then the letter A.
    if (next < (k == 1 ? low : 0x80) || next > (k == 1 ? high : 0xBF)) return std::nullopt;
    code = (code << 6) | (next & 0x3F);
    ++at;
  }
  return code;
}

struct LowerRun {
  char32_t first, last;
  std::uint8_t stride;
  std::int32_t delta;
};

// The runs must be in ascending order of `first`, since simple_lower searches them by bisection.
constexpr LowerRun lower_runs[] = {
#include "lib/unicode_lower_table.inc"
};

char32_t simple_lower(char32_t code) {
  const auto after = std::upper_bound(std::begin(lower_runs), std::end(lower_runs), code,
                                      [](char32_t c, const LowerRun& run) { return c < run.first; });
  if (after == std::begin(lower_runs)) return code;
  const auto& run = *std::prev(after);
  // `last` belongs to the run. With first 0x100, stride 2 and delta 1, 0x102 would become 0x103
  // while 0x101 would stay as it is.
  if (code > run.last || (code - run.first) % run.stride != 0) return code;
  return static_cast<char32_t>(static_cast<std::int32_t>(code) + run.delta);
}

}  // namespace

bool is_utf8(std::string_view bytes) {
  for (std::size_t at = 0; at < bytes.size();) {
    if (static_cast<unsigned char>(bytes[at]) < 0x80) {  // most of a backup is ASCII
      ++at;
    } else if (!next_scalar(bytes, at)) {
      return false;
    }
  }
  return true;
}

std::string utf8_lossy(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t at = 0; at < bytes.size();) append_utf8(out, next_scalar(bytes, at).value_or(replacement));
  return out;
}

std::string utf8_lossy(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char32_t unit = text[i];
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      // The pair D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600; ++i takes the second unit so
      // the loop does not read it again.
      append_utf8(out, 0x10000 + ((unit - 0xD800) << 10) + (text[++i] - 0xDC00));
    } else if (unit >= 0xD800 && unit <= 0xDFFF) {
      append_utf8(out, replacement);
    } else {
      append_utf8(out, unit);
    }
  }
  return out;
}

std::string lower_case(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t at = 0; at < utf8.size();) {
    const char32_t code = next_scalar(utf8, at).value_or(replacement);
    if (code == 0x130) {  // the one character whose lower case is two
      append_utf8(out, U'i');
      append_utf8(out, 0x307);
    } else {
      append_utf8(out, simple_lower(code));
    }
  }
  return out;
}

}  // namespace lumor
