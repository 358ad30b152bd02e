#include "framework/page_message.hpp"

#include <algorithm>

namespace lumor::fw {
namespace {

// One object or array still open while the text is read.
struct OpenValue {
  bool object = false;
  Json::json_pointer pointer;
  std::string key;             // objects: the key whose value comes next
  std::size_t next_index = 0;  // arrays: the index of the next element
  std::vector<std::string> keys;
};

}  // namespace

PageMessage parse_page_message(std::string_view text) {
  PageMessage message;
  std::vector<OpenValue> open;
  // Where the value that begins now sits in its parent.
  auto next_pointer = [&]() {
    if (open.empty()) return Json::json_pointer();
    auto& parent = open.back();
    if (parent.object) return parent.pointer / parent.key;
    return parent.pointer / parent.next_index++;
  };
  auto watch = [&](int, Json::parse_event_t event, Json& parsed) {
    switch (event) {
      case Json::parse_event_t::object_start:
      case Json::parse_event_t::array_start: {
        auto pointer = next_pointer();
        open.push_back(OpenValue{event == Json::parse_event_t::object_start, std::move(pointer)});
        break;
      }
      case Json::parse_event_t::key: {
        auto& object = open.back();
        object.key = parsed.get<std::string>();
        if (std::find(object.keys.begin(), object.keys.end(), object.key) != object.keys.end()) {
          message.repeated_keys.push_back(RepeatedKey{object.pointer, object.key});
        } else {
          object.keys.push_back(object.key);
        }
        break;
      }
      case Json::parse_event_t::value:
        if (!open.empty() && !open.back().object) ++open.back().next_index;
        break;
      case Json::parse_event_t::object_end:
      case Json::parse_event_t::array_end:
        open.pop_back();
        break;
    }
    return true;
  };
  message.value = Json::parse(text.begin(), text.end(), watch, /*allow_exceptions=*/false);
  if (message.value.is_discarded()) message.repeated_keys.clear();
  return message;
}

std::vector<RepeatedKey> repeated_keys_under(const std::vector<RepeatedKey>& repeats, const Json::json_pointer& under) {
  const auto prefix = under.to_string();
  std::vector<RepeatedKey> inside;
  for (const auto& repeat : repeats) {
    const auto pointer = repeat.object.to_string();
    if (pointer != prefix && !pointer.starts_with(prefix + "/")) continue;
    inside.push_back(RepeatedKey{Json::json_pointer(pointer.substr(prefix.size())), repeat.key});
  }
  return inside;
}

}  // namespace lumor::fw
