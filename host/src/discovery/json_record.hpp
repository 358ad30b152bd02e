#pragma once
// Strict reading of small JSON records: a key given twice is refused, a record may come as an
// object (keys in any order, unknown keys ignored) or as an array of its fields in order, and
// numbers must be integers of the field's range.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "framework/json.hpp"
#include "framework/result.hpp"

namespace lumor::discovery {

// One JSON value with only white space around it (not even a NUL byte after it) and no object
// naming a key twice; nothing otherwise. (The JSON library itself would keep the last of two
// equal keys without a word.)
std::optional<Json> parse_unique_keys(std::string_view text);

// The fields of record `type_name` in the order of `keys`: looked up by key in an object (a
// missing key gives a null pointer), or taken by position from an array of exactly that many.
template <std::size_t N>
fw::Result<std::array<const Json*, N>> record_fields(const Json& value, const std::array<std::string_view, N>& keys,
                                                     std::string_view type_name);

fw::Result<std::string> read_string(const Json* field, std::string_view key);
fw::Result<std::uint16_t> read_u16(const Json* field, std::string_view key);
fw::Result<std::int64_t> read_i64(const Json* field, std::string_view key);

// "missing field `key`"
std::string missing_field_text(std::string_view key);

template <std::size_t N>
fw::Result<std::array<const Json*, N>> record_fields(const Json& value, const std::array<std::string_view, N>& keys,
                                                     std::string_view type_name) {
  std::array<const Json*, N> fields{};
  if (value.is_object()) {
    for (std::size_t i = 0; i < N; ++i) {
      const auto found = value.find(keys[i]);
      fields[i] = found == value.end() ? nullptr : &*found;
    }
    return fields;
  }
  if (value.is_array()) {
    if (value.size() != N) {
      return fw::Error{"invalid length " + std::to_string(value.size()) + ", expected " + std::string(type_name) +
                       " with " + std::to_string(N) + " elements"};
    }
    for (std::size_t i = 0; i < N; ++i) fields[i] = &value[i];
    return fields;
  }
  return fw::Error{"invalid type: " + std::string(value.type_name()) + ", expected " + std::string(type_name)};
}

}  // namespace lumor::discovery
