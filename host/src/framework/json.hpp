#pragma once
#include <nlohmann/json.hpp>
#include <string>

namespace lumor {

// Key order is part of the contract with the page, so objects keep insertion order.
using Json = nlohmann::ordered_json;

// Compact text, non-ASCII kept as UTF-8; invalid UTF-8 is replaced rather than thrown on.
inline std::string compact(const Json& value) {
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace lumor
