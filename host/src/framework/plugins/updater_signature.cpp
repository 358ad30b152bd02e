/*
 * Checks a minisign signature over a package with libsodium. verify_signature splits the text into
 * its four lines, decodes the two Base64 ones, compares the key id and then verifies two
 * signatures: one over the data, one over the first signature and the trusted comment. Both must
 * match for an Ok result.
 */
#include "framework/plugins/updater_signature.hpp"

#include <sodium.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>

namespace lumor::fw {
namespace {

// call_once lets several threads verify at the same time while the library is set up a single
// time.
void init_sodium() {
  static std::once_flag once;
  std::call_once(once, [] {
    if (sodium_init() < 0) std::abort();  // no safe way to go on without a working crypto library
  });
}

// The lines of a text with "\n" or "\r\n" ends; a last empty line is dropped.
std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    // Without a further line end, end is npos and the line is the whole rest. Empty lines in
    // between are kept and count towards the four.
    auto end = text.find('\n');
    auto line = text.substr(0, end);
    if (line.ends_with('\r')) line.remove_suffix(1);
    lines.push_back(line);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  }
  return lines;
}

const Error malformed{"updater: the package signature is not a minisign signature"};

}  // namespace

Status verify_signature(const PublicKey& key, std::string_view signature, std::span<const unsigned char> data) {
  init_sodium();
  constexpr std::string_view untrusted = "untrusted comment: ", trusted = "trusted comment: ";
  auto lines = lines_of(signature);
  if (lines.size() != 4 || !lines[0].starts_with(untrusted) || !lines[2].starts_with(trusted)) return malformed;
  auto detached = decode_base64(lines[1]);
  auto global = decode_base64(lines[3]);
  if (!detached || detached->size() != 2 + 8 + crypto_sign_BYTES || !global || global->size() != crypto_sign_BYTES)
    return malformed;
  // "ED" marks a signature over the hash and "Ed" one over the data itself; other marks are
  // refused.
  const bool prehashed = (*detached)[0] == 'E' && (*detached)[1] == 'D';
  if (!prehashed && !((*detached)[0] == 'E' && (*detached)[1] == 'd')) return malformed;
  // The id is only a label that gives a clearer error for a wrong key; the proof is the
  // verification below.
  if (!std::equal(key.id.begin(), key.id.end(), detached->begin() + 2))
    return Error{"updater: the package was signed with another key"};

  // Skips the 2-byte mark and the 8-byte key id.
  const unsigned char* signed_sig = detached->data() + 10;
  std::array<unsigned char, crypto_generichash_BYTES_MAX> hash{};
  std::span<const unsigned char> message = data;
  if (prehashed) {
    crypto_generichash(hash.data(), hash.size(), data.data(), data.size(), nullptr, 0);
    // The span points into hash, which therefore has to live until the verification.
    message = hash;
  }
  if (crypto_sign_verify_detached(signed_sig, message.data(), message.size(), key.key.data()) != 0)
    return Error{"updater: the package signature does not match"};

  // The trusted comment is covered by the second signature, over the first one and the comment.
  const auto comment = lines[2].substr(trusted.size());
  std::vector<unsigned char> covered(signed_sig, signed_sig + crypto_sign_BYTES);
  covered.insert(covered.end(), comment.begin(), comment.end());
  if (crypto_sign_verify_detached(global->data(), covered.data(), covered.size(), key.key.data()) != 0)
    return Error{"updater: the signature's trusted comment does not match"};
  return {};
}

}  // namespace lumor::fw
