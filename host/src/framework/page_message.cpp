/*
 * Parses page text through the JSON library's event interface, keeping a stack of open containers
 * while the value is built. A finished value is added to the container below it on the stack, or
 * becomes the root when none is left. Records of repeated keys travel upward with the values they
 * describe.
 */
#include "framework/page_message.hpp"

#include <unordered_map>
#include <utility>
#include <vector>

namespace lumor::fw {

// Returns a copy, empty when the member holds no repeat, so lookups can be chained without checks.
RepeatedKeys RepeatedKeys::member(const std::string& token) const {
  const auto found = members_.find(token);
  return found == members_.end() ? RepeatedKeys{} : found->second;
}

// Builds the value itself: the library's own objects look every key up by a linear search.
class PageMessageReader {
 public:
  // Meant for one text per reader, since no state is reset. Each failure path leaves a discarded
  // value and the reason in `error`.
  PageMessage read(std::string_view text) {
    PageMessage message;
    if (holds_nul_byte(text)) {
      message.error = "the text holds a NUL byte";
    } else if (Json::sax_parse(text.begin(), text.end(), this)) {
      message.value = std::move(root_);
      message.repeated_keys = std::move(root_repeats_);
      return message;
    } else {
      message.error = std::move(error_);
    }
    message.value = Json(Json::value_t::discarded);
    return message;
  }

  // The library's event interface.
  bool null() { return add(Json(nullptr)); }
  bool boolean(bool value) { return add(Json(value)); }
  bool number_integer(Json::number_integer_t value) { return add(Json(value)); }
  bool number_unsigned(Json::number_unsigned_t value) { return add(Json(value)); }
  bool number_float(Json::number_float_t value, const std::string&) { return add(Json(value)); }
  bool string(std::string& value) { return add(Json(value)); }
  bool binary(Json::binary_t& value) { return add(Json::binary(value)); }
  bool start_object(std::size_t) { return open(Json::object()); }
  bool start_array(std::size_t) { return open(Json::array()); }
  bool end_object() { return close(); }
  bool end_array() { return close(); }
  bool key(std::string& key) {
    auto& object = open_.back();
    object.key = key;
    // Only the first repeat of this object is noted, with its place in the count of keys over the
    // whole text, so repeats at different depths can be compared.
    if (!object.repeats.first_ && object.members.contains(key)) {
      object.repeats.first_ = key;
      object.repeats.first_at_ = keys_read_;
    }
    ++keys_read_;
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& error) {
    error_ = error.what();
    return false;
  }

 private:
  struct Open {
    Json value;
    std::string key;                                       // objects: the key of the value that comes next
    std::unordered_map<std::string, std::size_t> members;  // objects: where each key's value sits
    RepeatedKeys repeats;
  };

  bool open(Json value) {
    // 64 containers may be open at once and the 65th is refused; returning false stops the parser
    // with this error in place.
    if (open_.size() == MAX_PAGE_MESSAGE_DEPTH) {
      error_ = "nested deeper than " + std::to_string(MAX_PAGE_MESSAGE_DEPTH) + " levels";
      return false;
    }
    open_.push_back(Open{std::move(value), {}, {}, {}});
    return true;
  }

  bool close() {
    auto done = std::move(open_.back());
    // Popped before `add`, which takes the top of the stack as the parent.
    open_.pop_back();
    auto& repeats = done.repeats;
    // The earliest repeat wins, whether the object's own or a member's. In
    // {"a":1,"b":{"c":1,"c":2},"a":3} the second c is key 3 and the second a is key 4, counted
    // from 0, so the root reports c.
    for (const auto& [token, inside] : repeats.members_) {
      if (!repeats.first_ || inside.first_at_ < repeats.first_at_) {
        repeats.first_ = inside.first_;
        repeats.first_at_ = inside.first_at_;
      }
    }
    return add(std::move(done.value), std::move(repeats));
  }

  bool add(Json value, RepeatedKeys repeats = {}) {
    if (open_.empty()) {
      root_ = std::move(value);
      root_repeats_ = std::move(repeats);
      return true;
    }
    auto& parent = open_.back();
    std::string token;
    if (parent.value.is_array()) {
      auto& array = parent.value.get_ref<Json::array_t&>();
      token = std::to_string(array.size());
      array.push_back(std::move(value));
    } else {
      // Appending to the underlying vector avoids the linear key search; `members` finds the slot
      // instead.
      auto& object = static_cast<Json::object_t::Container&>(parent.value.get_ref<Json::object_t&>());
      token = std::move(parent.key);
      // A repeated key overwrites its first slot, so {"a":1,"b":2,"a":3} becomes {"a":3,"b":2}.
      auto [at, fresh] = parent.members.try_emplace(token, object.size());
      if (fresh) object.emplace_back(token, std::move(value));
      else object[at->second].second = std::move(value);
      // The replaced value's repeats go with it; this must come before the new value's are stored,
      // as emplace would keep the old entry.
      parent.repeats.members_.erase(token);
    }
    if (repeats.first_) parent.repeats.members_.emplace(std::move(token), std::move(repeats));
    return true;
  }

  std::vector<Open> open_;
  Json root_;
  RepeatedKeys root_repeats_;
  std::size_t keys_read_ = 0;
  std::string error_;
};

PageMessage parse_page_message(std::string_view text) { return PageMessageReader().read(text); }

}  // namespace lumor::fw
