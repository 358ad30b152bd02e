#pragma once
// WebSocket frames of the server side of a pupil connection (RFC 6455): the parser of what the
// pupil sends and the headers of what the room sends. No extensions are ever negotiated.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "classroom/asio.hpp"

namespace lumor::classroom {

enum class Opcode : std::uint8_t { continuation = 0x0, text = 0x1, binary = 0x2, close = 0x8, ping = 0x9, pong = 0xA };

// Close codes the room answers a broken connection with.
inline constexpr std::uint16_t CLOSE_PROTOCOL_ERROR = 1002;
inline constexpr std::uint16_t CLOSE_INVALID_PAYLOAD = 1007;
inline constexpr std::uint16_t CLOSE_TOO_BIG = 1009;

struct Incoming {
  enum class Kind { text, ping, close, broken };
  Kind kind;
  std::string payload;     // the text, the ping's payload or the close frame's payload
  std::uint16_t code = 0;  // broken: the close code to answer with
};

// Reassembles the pupil's messages; binary messages and pongs are dropped here. After `close`
// or `broken` the connection is over and the parser must not be fed again.
class IncomingFrames {
 public:
  explicit IncomingFrames(std::size_t max_message) : max_message_(max_message) {}
  // The next event from the front of `bytes` (what it used is consumed), or nothing until more
  // bytes arrive. Only whole frames are consumed, so `bytes` never holds more than one frame.
  std::optional<Incoming> next(beast::flat_buffer& bytes);

 private:
  std::size_t max_message_;
  bool in_message_ = false;
  bool message_is_text_ = false;
  std::string message_;
};

// The header of one unmasked, final frame with a payload of `size` bytes.
struct FrameHeader {
  std::array<std::uint8_t, 10> bytes{};
  std::size_t size = 0;
  asio::const_buffer buffer() const { return asio::buffer(bytes.data(), size); }
};
FrameHeader frame_header(Opcode opcode, std::size_t size);

bool is_valid_utf8(std::string_view text);

}  // namespace lumor::classroom
