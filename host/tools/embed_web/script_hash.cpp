/*
 * Recognises script files by key and computes the policy source that lets a browser accept a
 * script by its content.
 */
#include "tools/embed_web/script_hash.hpp"

#include <openssl/evp.h>

#include <array>
#include <new>

namespace lumor::embed_web {

bool is_script(std::string_view key) { return key.ends_with(".js"); }

std::string csp_script_hash(std::span<const std::uint8_t> bytes) {
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int digest_size = 0;
  // Returns 0 on failure, which is raised as an exception.
  if (!EVP_Digest(bytes.data(), bytes.size(), digest.data(), &digest_size, EVP_sha256(), nullptr))
    throw std::bad_alloc();
  std::array<unsigned char, 4 * ((EVP_MAX_MD_SIZE + 2) / 3) + 1> base64{};
  // Returns the length without the closing NUL: 32 digest bytes give 44 characters.
  const int base64_size = EVP_EncodeBlock(base64.data(), digest.data(), static_cast<int>(digest_size));
  return "'sha256-" + std::string(reinterpret_cast<const char*>(base64.data()), base64_size) + "'";
}

}  // namespace lumor::embed_web
