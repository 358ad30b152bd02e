/*
 * Parses JSON text and refuses NUL characters and excessive nesting, reporting parser exceptions
 * as errors too.
 */
#include "tools/resolve_acl/json_text.hpp"

#include <string>

namespace lumor::resolve_acl {

fw::Result<Json> read_json_text(std::string_view text) {
  if (holds_nul_byte(text)) return fw::Error{"holds a NUL byte"};
  bool too_deep = false;
  bool nul_in_text = false;
  // The outermost container has depth 0, so 64 levels pass and the 65th is refused. Returning
  // false only drops that value without an error, hence the flags checked after parsing. Escaped
  // NULs show up only here, once the parser has decoded them.
  auto watch = [&](int depth, Json::parse_event_t event, Json& parsed) {
    if (event == Json::parse_event_t::object_start || event == Json::parse_event_t::array_start) {
      too_deep = too_deep || depth >= MAX_JSON_DEPTH;
      return !too_deep;
    }
    // Names become C++ string literals, which a U+0000 would cut short.
    if ((event == Json::parse_event_t::key || event == Json::parse_event_t::value) && parsed.is_string())
      nul_in_text = nul_in_text || holds_nul_byte(parsed.get_ref<const std::string&>());
    return true;
  };
  try {
    Json document = Json::parse(text, watch);
    if (too_deep) return fw::Error{"nested deeper than " + std::to_string(MAX_JSON_DEPTH) + " levels"};
    if (nul_in_text) return fw::Error{"a text holds U+0000"};
    return document;
  } catch (const Json::exception& error) {
    return fw::Error{error.what()};
  }
}

}  // namespace lumor::resolve_acl
