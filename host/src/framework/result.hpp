/*
 * Both forms convert implicitly from Error, so a function can return a value or an Error directly,
 * and the caller tests the result before reading either side.
 */
#pragma once
// Errors as values: a Result holds a value or an error text.
#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace lumor::fw {

struct Error {
  std::string message;
};

template <class T>
class [[nodiscard]] Result {
 public:
  Result(T value) : state_(std::move(value)) {}
  Result(Error error) : state_(std::move(error)) {}

  bool ok() const { return state_.index() == 0; }
  explicit operator bool() const { return ok(); }
  // Throws std::bad_variant_access when an error is held.
  T& value() & { return std::get<0>(state_); }
  const T& value() const& { return std::get<0>(state_); }
  // Chosen for std::move(result).value(), which lets the caller move the value out instead of
  // copying it.
  T&& value() && { return std::get<0>(std::move(state_)); }
  const std::string& error() const { return std::get<1>(state_).message; }

 private:
  std::variant<T, Error> state_;
};

template <>
class [[nodiscard]] Result<void> {
 public:
  Result() = default;
  Result(Error error) : error_(std::move(error)) {}

  bool ok() const { return !error_; }
  explicit operator bool() const { return ok(); }
  // Call only after ok() gave false: on success the optional is empty and dereferencing it is
  // undefined.
  const std::string& error() const { return error_->message; }

 private:
  std::optional<Error> error_;
};

using Status = Result<void>;

}  // namespace lumor::fw
