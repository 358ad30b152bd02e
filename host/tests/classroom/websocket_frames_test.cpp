/*
 * Checks the WebSocket frame code without a network: decoding of incoming frames, UTF-8 validation
 * and the headers of outgoing frames. The helper events() feeds bytes through a buffer into
 * IncomingFrames and turns what comes out into strings, so a test compares plain lists. The
 * decoder keeps state between calls, such as a message still in fragments, so one instance has to
 * see the bytes of a connection in order.
 */
#include "classroom/websocket_frames.hpp"

#include <gtest/gtest.h>

#include "room_harness.hpp"

namespace lumor::classroom {
namespace {

using testing::masked_frame;
// Small enough that a text at the limit and one just above it can be written out in the cases.
constexpr std::size_t LIMIT = 16;

// Every event the bytes yield, each shown as kind and payload, fed in pieces of `piece` bytes.
std::vector<std::string> events(const std::string& bytes, std::size_t piece = 1 << 20) {
  IncomingFrames frames(LIMIT);
  beast::flat_buffer buffer;
  std::vector<std::string> seen;
  for (std::size_t offset = 0; offset < bytes.size(); offset += piece) {
    const auto part = std::string_view(bytes).substr(offset, piece);
    // Appends behind whatever next() has left unconsumed, so a frame cut off by the previous piece
    // can be completed.
    buffer.commit(asio::buffer_copy(buffer.prepare(part.size()), asio::buffer(part)));
    // One piece may complete several frames, so next() is called until it has nothing more to
    // give.
    while (auto incoming = frames.next(buffer)) {
      switch (incoming->kind) {
        case Incoming::Kind::text:
          seen.push_back("text:" + incoming->payload);
          break;
        case Incoming::Kind::ping:
          seen.push_back("ping:" + incoming->payload);
          break;
        case Incoming::Kind::close:
          seen.push_back("close:" + incoming->payload);
          break;
        case Incoming::Kind::broken:
          // The comma records the event and then returns the list; nothing is decoded after a
          // broken connection.
          return seen.push_back("broken:" + std::to_string(incoming->code)), seen;
      }
    }
  }
  return seen;
}

TEST(IncomingFrames, MessagesPingsAndCloseInOrderWhateverTheReadSizes) {
  const auto bytes = masked_frame(0x81, "hello") + masked_frame(0x82, "binary") + masked_frame(0x01, "Ďa") +
                     masked_frame(0x89, "p?") + masked_frame(0x00, "") + masked_frame(0x8A, "pong") +
                     masked_frame(0x80, "ľ!") + masked_frame(0x81, "") + masked_frame(0x81, std::string(LIMIT, 'x')) +
                     masked_frame(0x88, "\x03\xe8");
  // The binary message and the pong yield no event. The ping comes out before the text whose
  // fragments surround it, and "Ďa", "" and "ľ!" join into one text.
  const std::vector<std::string> expected{
      "text:hello", "ping:p?", "text:Ďaľ!", "text:", "text:" + std::string(LIMIT, 'x'), "close:\x03\xe8"};
  EXPECT_EQ(events(bytes), expected);
  // Single bytes split each header and payload; pieces of 7 cut the first frame, 2 + 4 + 5 = 11
  // bytes, inside its payload.
  EXPECT_EQ(events(bytes, 1), expected);
  EXPECT_EQ(events(bytes, 7), expected);
}

TEST(IncomingFrames, BrokenConnections) {
  const struct {
    const char* name;
    std::string bytes;
    std::uint16_t code;
  } cases[] = {
      {"unmasked", std::string("\x81\x02hi"), CLOSE_PROTOCOL_ERROR},
      {"reserved bit", masked_frame(0xC1, "hi"), CLOSE_PROTOCOL_ERROR},
      {"unknown opcode", masked_frame(0x83, "hi"), CLOSE_PROTOCOL_ERROR},
      {"continuation without a message", masked_frame(0x80, "hi"), CLOSE_PROTOCOL_ERROR},
      {"new message inside a message", masked_frame(0x01, "a") + masked_frame(0x81, "b"), CLOSE_PROTOCOL_ERROR},
      {"fragmented ping", masked_frame(0x09, "p"), CLOSE_PROTOCOL_ERROR},
      {"long ping", masked_frame(0x89, std::string(126, 'p')), CLOSE_PROTOCOL_ERROR},
      // Refused on its header alone, before the payload arrives.
      {"one frame too big", masked_frame(0x81, std::string(LIMIT + 1, 'x')).substr(0, 6), CLOSE_TOO_BIG},
      {"fragments too big", masked_frame(0x01, std::string(LIMIT, 'x')) + masked_frame(0x80, "y"), CLOSE_TOO_BIG},
      {"binary too big", masked_frame(0x82, std::string(LIMIT + 1, 'x')), CLOSE_TOO_BIG},
      {"invalid UTF-8", masked_frame(0x81, "A\xc3\x28"), CLOSE_INVALID_PAYLOAD},
      {"a letter split over fragments, then a lone lead byte",
       masked_frame(0x01, "\xc4") + masked_frame(0x80, "\x8e") + masked_frame(0x81, "\xc4"), CLOSE_INVALID_PAYLOAD},
  };
  for (const auto& c : cases) {
    const auto seen = events(c.bytes);
    ASSERT_FALSE(seen.empty()) << c.name;
    // Only the last event is compared, since valid messages may come before the fault.
    EXPECT_EQ(seen.back(), "broken:" + std::to_string(c.code)) << c.name;
  }
  // Case 11 first sends 0xc4 and 0x8e in separate fragments, so UTF-8 must be judged across them.
  // The index has to follow if cases are inserted before it.
  EXPECT_EQ(events(cases[11].bytes).front(), "text:Ď");
}

TEST(Utf8, StrictDecoding) {
  const struct {
    std::string text;
    bool valid;
  } cases[] = {
      {"", true},
      {"plain ascii", true},
      {"Čučoriedka ťava 🦊", true},
      {"\xf4\x8f\xbf\xbf", true},   // U+10FFFF
      {"\xc0\xaf", false},          // overlong '/'
      {"\xe0\x80\xaf", false},      // overlong in three bytes
      {"\xed\xa0\x80", false},      // a surrogate
      {"\xf4\x90\x80\x80", false},  // beyond U+10FFFF
      {"\xe2\x82", false},          // cut short
      {"\x80", false},              // a lone continuation byte
      {"\xff", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_valid_utf8(c.text), c.valid) << ::testing::PrintToString(c.text);
}

TEST(FrameHeader, LengthForms) {
  const struct {
    std::size_t size;
    std::string header;
  } cases[] = {
      {0, std::string("\x81\x00", 2)},
      {125, "\x81\x7d"},
      {126, std::string("\x81\x7e\x00\x7e", 4)},
      {65535, "\x81\x7e\xff\xff"},
      {65536, std::string("\x81\x7f\x00\x00\x00\x00\x00\x01\x00\x00", 10)},
  };
  // Lengths up to 125 fit the second byte; 126 to 65535 put 0x7e there and two length bytes after
  // it, larger ones 0x7f and eight. So 126 becomes 7e 00 7e.
  for (const auto& c : cases) {
    const auto header = frame_header(Opcode::text, c.size);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(header.bytes.data()), header.size), c.header) << c.size;
  }
}

}  // namespace
}  // namespace lumor::classroom
