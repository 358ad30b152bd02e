#pragma once
// Argument decoding of page calls, with the framework's rejection texts.
#include <limits>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include "framework/invoke.hpp"

namespace lumor::fw {

inline std::string invalid_args_text(const std::string& command, std::string_view key, std::string_view message) {
  return "invalid args `" + std::string(key) + "` for command `" + command + "`: " + std::string(message);
}

inline std::string missing_key_text(const std::string& command, std::string_view key) {
  return "command " + command + " missing required key " + std::string(key);
}

// A record given with one of its keys twice is unreadable: which of the two was meant is unknown.
// The arguments' own top level is a plain map, where the last value counts.
inline std::optional<std::string> repeated_key_text(const Invoke& call, const char* key) {
  const auto inside = call.repeated_keys.member(key);
  if (!inside.first()) return std::nullopt;
  return "duplicate field `" + *inside.first() + "`";
}

// The JSON library turns any number into an integer by a plain cast: a fraction would be cut,
// and a number out of range is undefined behaviour. An integer argument takes only an integer
// it can hold.
template <class T>
T arg_value(const Json& value) {
  if constexpr (std::is_integral_v<T> && !std::is_same_v<T, bool>) {
    const bool fits =
        (value.is_number_unsigned() && std::in_range<T>(value.get<std::uint64_t>())) ||
        (value.is_number_integer() && !value.is_number_unsigned() && std::in_range<T>(value.get<std::int64_t>()));
    if (value.is_number() && !fits) {
      throw Json::type_error::create(302,
                                     "number must be an integer from " + std::to_string(std::numeric_limits<T>::min()) +
                                         " to " + std::to_string(std::numeric_limits<T>::max()) + ", but is " +
                                         compact(value),
                                     &value);
    }
  }
  return value.get<T>();
}

// A required argument; on failure the call is rejected and nothing is returned. A null is
// a value of the wrong type, not a missing key.
template <class T>
std::optional<T> required_arg(Invoke& call, const char* key) {
  auto it = call.args.find(key);
  if (it == call.args.end()) {
    call.responder.reject(invalid_args_text(call.command, key, missing_key_text(call.command, key)));
    return std::nullopt;
  }
  if (auto repeated = repeated_key_text(call, key)) {
    call.responder.reject(invalid_args_text(call.command, key, *repeated));
    return std::nullopt;
  }
  try {
    return arg_value<T>(*it);
  } catch (const std::exception& e) {
    call.responder.reject(invalid_args_text(call.command, key, e.what()));
    return std::nullopt;
  }
}

// An "or null" argument: absent when missing or null. `ok` turns false when the call was rejected.
template <class T>
std::optional<T> optional_arg(Invoke& call, const char* key, bool& ok) {
  auto it = call.args.find(key);
  if (it == call.args.end() || it->is_null()) return std::nullopt;
  if (auto repeated = repeated_key_text(call, key)) {
    call.responder.reject(invalid_args_text(call.command, key, *repeated));
    ok = false;
    return std::nullopt;
  }
  try {
    return arg_value<T>(*it);
  } catch (const std::exception& e) {
    call.responder.reject(invalid_args_text(call.command, key, e.what()));
    ok = false;
    return std::nullopt;
  }
}

}  // namespace lumor::fw
