#pragma once
// The text of one call from the page, read as JSON, with the keys that the text gave twice.
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "framework/json.hpp"

namespace lumor::fw {

// Far deeper than any call nests; copying and writing JSON recurse once per level.
inline constexpr std::size_t MAX_PAGE_MESSAGE_DEPTH = 64;

// Where keys came twice inside one value. JSON keeps the last value of a repeated key, so a
// value that a later repeat replaced is gone, and so are the repeats inside it.
class RepeatedKeys {
 public:
  // The first key, in the text's order, given twice inside the value, the value itself included.
  const std::optional<std::string>& first() const { return first_; }
  // The repeats inside one member: an object's key, or an array's index as text.
  RepeatedKeys member(const std::string& token) const;

 private:
  friend class PageMessageReader;
  std::optional<std::string> first_;
  std::size_t first_at_ = 0;                     // the first repeat's place among the text's keys
  std::map<std::string, RepeatedKeys> members_;  // only the members that hold a repeat
};

struct PageMessage {
  Json value;         // discarded when the text is no JSON or nests too deep
  std::string error;  // why it was discarded
  RepeatedKeys repeated_keys;
};

// Time and memory linear in the text.
PageMessage parse_page_message(std::string_view text);

}  // namespace lumor::fw
