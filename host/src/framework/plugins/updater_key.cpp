/*
 * Decodes strict Base64 and reads a minisign public key from it. read_public_key trims the text
 * first, because the decoder refuses blanks and line ends, and then splits the decoded bytes into
 * key id and key. The decoder also serves the signature check.
 */
#include <algorithm>
#include <cstdint>

#include "framework/plugins/updater_signature.hpp"

namespace lumor::fw {
namespace {

int base64_digit(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

std::string_view trim(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

}  // namespace

// The standard alphabet with its padding and nothing else (no blanks, no line ends), and only the
// one spelling of each byte string: bits left over after the last byte must be zero.
std::optional<std::vector<unsigned char>> decode_base64(std::string_view text) {
  // An empty text passes and gives an empty list, not a failure.
  if (text.size() % 4 != 0) return std::nullopt;
  std::vector<unsigned char> bytes;
  bytes.reserve(text.size() / 4 * 3);
  for (std::size_t i = 0; i < text.size(); i += 4) {
    const bool last = i + 4 == text.size();
    // Padding counts only at the end of the last group. A "=" anywhere else reaches base64_digit
    // and fails there.
    const std::size_t padding = last ? (text[i + 3] == '=') + (text[i + 3] == '=' && text[i + 2] == '=') : 0;
    std::uint32_t group = 0;
    for (std::size_t j = 0; j < 4; ++j) {
      const int digit = j < 4 - padding ? base64_digit(text[i + j]) : 0;
      if (digit < 0) return std::nullopt;
      group = group << 6 | static_cast<std::uint32_t>(digit);
    }
    // "TQ==" gives the group 0x4D0000 and the byte 0x4D. "TR==" gives 0x4D1000, which would yield
    // the same byte, so it is refused.
    if ((padding == 1 && (group & 0xff) != 0) || (padding == 2 && (group & 0xffff) != 0)) return std::nullopt;
    bytes.push_back(static_cast<unsigned char>(group >> 16));
    if (padding < 2) bytes.push_back(static_cast<unsigned char>(group >> 8));
    if (padding < 1) bytes.push_back(static_cast<unsigned char>(group));
  }
  return bytes;
}

Result<PublicKey> read_public_key(std::string_view text) {
  auto bytes = decode_base64(trim(text));
  // The 42 bytes are the mark "Ed", the id from offset 2 and the key from offset 10.
  if (!bytes || bytes->size() != 2 + 8 + 32 || (*bytes)[0] != 'E' || (*bytes)[1] != 'd')
    return Error{"updater: the public key is not a minisign Ed25519 key"};
  PublicKey key;
  std::copy_n(bytes->begin() + 2, key.id.size(), key.id.begin());
  std::copy_n(bytes->begin() + 10, key.key.size(), key.key.begin());
  return key;
}

}  // namespace lumor::fw
