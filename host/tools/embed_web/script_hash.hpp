#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace lumor::embed_web {

bool is_script(std::string_view key);

// The content-security-policy source for a script: "'sha256-" + Base64 of its SHA-256 + "'".
std::string csp_script_hash(std::span<const std::uint8_t> bytes);

}  // namespace lumor::embed_web
