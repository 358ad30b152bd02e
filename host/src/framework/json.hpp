#pragma once
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace lumor {

// Key order is part of the contract with the page, so objects keep insertion order.
using Json = nlohmann::ordered_json;

// Compact text, non-ASCII kept as UTF-8; invalid UTF-8 is replaced rather than thrown on.
inline std::string compact(const Json& value) {
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// The JSON library takes a NUL byte for the end of its input: a text holding one would be read
// only up to it, whatever follows.
inline bool holds_nul_byte(std::string_view text) { return text.find('\0') != std::string_view::npos; }

}  // namespace lumor
