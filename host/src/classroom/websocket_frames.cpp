/*
 * Parses the masked frames a pupil sends, builds headers for the room's own frames and validates
 * UTF-8. IncomingFrames::next checks a header, waits until the whole frame is buffered, unmasks
 * and consumes it, then either returns an event or goes on to the next frame. A fragmented message
 * is carried between calls in the parser's members, so each connection needs its own parser, fed
 * in byte order.
 */
#include "classroom/websocket_frames.hpp"

namespace lumor::classroom {

namespace {

constexpr std::size_t MAX_CONTROL_PAYLOAD = 125;

Incoming broken(std::uint16_t code) { return {Incoming::Kind::broken, {}, code}; }

// The close, ping and pong opcodes 0x8 to 0xA have this bit set; continuation, text and binary,
// 0x0 to 0x2, do not.
bool is_control(std::uint8_t opcode) { return opcode & 0x8; }

}  // namespace

std::optional<Incoming> IncomingFrames::next(beast::flat_buffer& bytes) {
  for (;;) {
    const auto* data = static_cast<const std::uint8_t*>(bytes.data().data());
    const std::size_t available = bytes.size();
    if (available < 2) return std::nullopt;

    const bool fin = data[0] & 0x80;
    const std::uint8_t opcode = data[0] & 0x0F;
    const bool masked = data[1] & 0x80;
    const std::uint8_t short_length = data[1] & 0x7F;
    // The three reserved bits have a meaning only under a negotiated extension, and a client must
    // mask every frame.
    if ((data[0] & 0x70) || !masked) return broken(CLOSE_PROTOCOL_ERROR);
    switch (static_cast<Opcode>(opcode)) {
      case Opcode::continuation:
        if (!in_message_) return broken(CLOSE_PROTOCOL_ERROR);
        break;
      case Opcode::text:
      case Opcode::binary:
        if (in_message_) return broken(CLOSE_PROTOCOL_ERROR);
        break;
      case Opcode::close:
      case Opcode::ping:
      case Opcode::pong:
        // Testing the 7-bit field is enough: 126 and 127 announce an extended length, which
        // control frames may not use.
        if (!fin || short_length > MAX_CONTROL_PAYLOAD) return broken(CLOSE_PROTOCOL_ERROR);
        break;
      default:
        return broken(CLOSE_PROTOCOL_ERROR);
    }

    // A field of 126 means two more length bytes, so the header takes 2 + 2 + 4 = 8 bytes, the
    // last four being the mask key.
    const std::size_t length_bytes = short_length == 126 ? 2 : short_length == 127 ? 8 : 0;
    const std::size_t header_size = 2 + length_bytes + 4;
    if (available < header_size) return std::nullopt;
    std::uint64_t length = short_length;
    if (length_bytes) {
      length = 0;
      // The length is big-endian: bytes 0x01 0x2C give (1 << 8) | 0x2C = 300.
      for (std::size_t i = 0; i < length_bytes; ++i) length = (length << 8) | data[2 + i];
    }
    // Refused before its payload arrives, so a pupil can never make the room hold more.
    const std::size_t held = is_control(opcode) ? 0 : message_.size();
    // Subtracting from the limit, instead of adding to `length`, keeps a huge 64-bit length from
    // wrapping past the check.
    if (length > max_message_ - held) return broken(CLOSE_TOO_BIG);
    if (available < header_size + length) return std::nullopt;

    const std::uint8_t* key = data + header_size - 4;
    // The payload is copied out before consume, since `data` points into the buffer.
    std::string payload(static_cast<std::size_t>(length), '\0');
    for (std::size_t i = 0; i < payload.size(); ++i) {
      payload[i] = static_cast<char>(data[header_size + i] ^ key[i % 4]);
    }
    bytes.consume(header_size + static_cast<std::size_t>(length));

    switch (static_cast<Opcode>(opcode)) {
      case Opcode::ping:
        return Incoming{Incoming::Kind::ping, std::move(payload)};
      case Opcode::close:
        return Incoming{Incoming::Kind::close, std::move(payload)};
      case Opcode::pong:
        continue;
      case Opcode::text:
      case Opcode::binary:
        in_message_ = true;
        message_is_text_ = static_cast<Opcode>(opcode) == Opcode::text;
        message_.clear();
        break;
      default:
        break;
    }
    message_ += payload;
    if (!fin) continue;
    in_message_ = false;
    if (!message_is_text_) continue;
    // Checked on the whole message, not per frame, because a fragment may end in the middle of a
    // character.
    if (!is_valid_utf8(message_)) return broken(CLOSE_INVALID_PAYLOAD);
    return Incoming{Incoming::Kind::text, std::exchange(message_, {})};
  }
}

// The length takes the shortest of three forms: 125 fits in the second byte, while 300 becomes
// 126, 0x01, 0x2C. The mask bit stays clear, as frames from a server must be unmasked.
FrameHeader frame_header(Opcode opcode, std::size_t size) {
  FrameHeader header;
  header.bytes[0] = 0x80 | static_cast<std::uint8_t>(opcode);
  if (size < 126) {
    header.bytes[1] = static_cast<std::uint8_t>(size);
    header.size = 2;
  } else if (size <= 0xFFFF) {
    header.bytes[1] = 126;
    header.bytes[2] = static_cast<std::uint8_t>(size >> 8);
    header.bytes[3] = static_cast<std::uint8_t>(size);
    header.size = 4;
  } else {
    header.bytes[1] = 127;
    const auto wide = static_cast<std::uint64_t>(size);
    for (int i = 0; i < 8; ++i) header.bytes[2 + i] = static_cast<std::uint8_t>(wide >> (56 - 8 * i));
    header.size = 10;
  }
  return header;
}

bool is_valid_utf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<std::uint8_t>(text[i]);
    std::size_t extra;
    std::uint32_t point;
    std::uint32_t smallest;
    if (lead < 0x80) {
      ++i;
      continue;
    } else if ((lead & 0xE0) == 0xC0) {
      extra = 1, point = lead & 0x1F, smallest = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
      extra = 2, point = lead & 0x0F, smallest = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
      extra = 3, point = lead & 0x07, smallest = 0x10000;
    } else {
      return false;
    }
    // The lead byte and all its `extra` followers must fit in what is left, so a sequence cut off
    // at the end is invalid.
    if (text.size() - i <= extra) return false;
    for (std::size_t k = 1; k <= extra; ++k) {
      const auto next = static_cast<std::uint8_t>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      point = (point << 6) | (next & 0x3F);
    }
    // `smallest` catches overlong forms: 0xC0 0xAF decodes to 0x2F, which is below 0x80 and
    // belongs in one byte. Surrogates and values above 0x10FFFF are not valid characters either.
    if (point < smallest || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) return false;
    i += extra + 1;
  }
  return true;
}

}  // namespace lumor::classroom
