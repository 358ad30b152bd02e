/*
 * Parses a short JSON text and turns its fields into typed results. parse_unique_keys runs first
 * and returns the value that owns everything; the read functions then take pointers into that
 * value, so it must outlive them. A null pointer stands for an absent key. Errors are returned as
 * text naming the key, never thrown here for a field of the wrong kind or range.
 */
#include "discovery/json_record.hpp"

#include <limits>
#include <vector>

namespace lumor::discovery {

namespace {

constexpr std::string_view UTF8_BYTE_ORDER_MARK = "\xEF\xBB\xBF";

std::string invalid_type_text(const Json& value, std::string_view key, std::string_view expected) {
  return "invalid type: " + std::string(value.type_name()) + " for `" + std::string(key) + "`, expected " +
         std::string(expected);
}

std::string invalid_value_text(const Json& value, std::string_view key, std::string_view expected) {
  return "invalid value: " + compact(value) + " for `" + std::string(key) + "`, expected " + std::string(expected);
}

}  // namespace

std::optional<Json> parse_unique_keys(std::string_view text) {
  // The library would skip a byte order mark; it is no white space, so it is refused here.
  if (text.substr(0, UTF8_BYTE_ORDER_MARK.size()) == UTF8_BYTE_ORDER_MARK) return std::nullopt;
  // The library's scanner takes a NUL byte as the end of input, so whatever followed one would go
  // unread.
  if (holds_nul_byte(text)) return std::nullopt;
  // Keys seen in each object still open; records are small, so a linear search is cheapest.
  std::vector<std::vector<std::string>> open_objects;
  // Only ever raised, never cleared: parsing runs on to the end and the whole result is dropped
  // afterwards.
  bool duplicate = false;
  auto watch = [&](int, Json::parse_event_t event, Json& parsed) {
    switch (event) {
      case Json::parse_event_t::object_start:
        // One list per nesting level. In {"a":{"b":1},"b":2} the inner "b" leaves with its object,
        // so the outer "b" is no duplicate.
        open_objects.emplace_back();
        break;
      case Json::parse_event_t::object_end:
        open_objects.pop_back();
        break;
      case Json::parse_event_t::key: {
        auto& seen = open_objects.back();
        const auto& key = parsed.get_ref<const std::string&>();
        for (const auto& earlier : seen) duplicate = duplicate || earlier == key;
        seen.push_back(key);
        break;
      }
      default:
        break;
    }
    // Returning false would drop the value just parsed from the result.
    return true;
  };
  // With exceptions off, a syntax error comes back as a discarded value, which the next line
  // tests.
  Json value = Json::parse(text.begin(), text.end(), watch, /*allow_exceptions=*/false);
  if (value.is_discarded() || duplicate) return std::nullopt;
  return value;
}

std::string missing_field_text(std::string_view key) { return "missing field `" + std::string(key) + "`"; }

fw::Result<std::string> read_string(const Json* field, std::string_view key) {
  if (!field) return fw::Error{missing_field_text(key)};
  if (!field->is_string()) return fw::Error{invalid_type_text(*field, key, "a string")};
  return field->get<std::string>();
}

fw::Result<std::uint16_t> read_u16(const Json* field, std::string_view key) {
  if (!field) return fw::Error{missing_field_text(key)};
  // The library stores non-negative integer literals as unsigned. 65535 passes; 65536, -1 and 80.0
  // are numbers but fail here and get the invalid value text.
  if (field->is_number_unsigned() && field->get<std::uint64_t>() <= std::numeric_limits<std::uint16_t>::max()) {
    return static_cast<std::uint16_t>(field->get<std::uint64_t>());
  }
  if (field->is_number()) return fw::Error{invalid_value_text(*field, key, "an integer from 0 to 65535")};
  return fw::Error{invalid_type_text(*field, key, "an integer from 0 to 65535")};
}

fw::Result<std::int64_t> read_i64(const Json* field, std::string_view key) {
  if (!field) return fw::Error{missing_field_text(key)};
  // Unsigned values count as integers too, so those above the signed maximum are kept out before
  // the conversion could turn them negative.
  if (field->is_number_integer() &&
      !(field->is_number_unsigned() && field->get<std::uint64_t>() > std::numeric_limits<std::int64_t>::max())) {
    return field->get<std::int64_t>();
  }
  if (field->is_number()) return fw::Error{invalid_value_text(*field, key, "a 64-bit integer")};
  return fw::Error{invalid_type_text(*field, key, "a 64-bit integer")};
}

}  // namespace lumor::discovery
