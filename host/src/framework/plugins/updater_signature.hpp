#pragma once
// Ed25519 signatures in minisign form, checked with libsodium.
//   key:       Base64 of "Ed" + 8-byte key id + 32-byte public key
//   signature: "untrusted comment: …", Base64 of "Ed"|"ED" + key id + 64-byte signature,
//              "trusted comment: …", Base64 of a 64-byte signature over the first one and the comment.
//   "ED" signs the BLAKE2b-512 hash of the data, "Ed" the data itself.
#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "framework/result.hpp"

namespace lumor::fw {

struct PublicKey {
  std::array<unsigned char, 8> id{};
  std::array<unsigned char, 32> key{};
};

// Standard Base64 with padding; nothing for anything else.
std::optional<std::vector<unsigned char>> decode_base64(std::string_view text);

Result<PublicKey> read_public_key(std::string_view text);

// Ok only when `signature` is a minisign signature of exactly `data` by `key`.
Status verify_signature(const PublicKey& key, std::string_view signature, std::span<const unsigned char> data);

}  // namespace lumor::fw
