#pragma once
// The text of one call from the page, read as JSON, with the objects in which a key came twice.
#include <string>
#include <string_view>
#include <vector>

#include "framework/json.hpp"

namespace lumor::fw {

// An object in which `key` appeared more than once; JSON keeps only its last value.
struct RepeatedKey {
  Json::json_pointer object;
  std::string key;
};

struct PageMessage {
  Json value;  // discarded when the text is no JSON
  std::vector<RepeatedKey> repeated_keys;
};

PageMessage parse_page_message(std::string_view text);

// The repeats inside `under`, with pointers relative to it (the object `under` itself included).
std::vector<RepeatedKey> repeated_keys_under(const std::vector<RepeatedKey>& repeats, const Json::json_pointer& under);

}  // namespace lumor::fw
