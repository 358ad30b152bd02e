// The page-message reader against the JSON library's own reader, and against its own output.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "framework/page_message.hpp"
#include "fuzz/fuzz_check.hpp"

using namespace lumor;

namespace {

// Whether any object of the text, kept or replaced, names a key twice; a plain search per key.
bool any_key_twice(std::string_view text) {
  std::vector<std::vector<std::string>> open;
  bool twice = false;
  auto watch = [&](int, Json::parse_event_t event, Json& parsed) {
    if (event == Json::parse_event_t::object_start) open.emplace_back();
    if (event == Json::parse_event_t::object_end) open.pop_back();
    if (event == Json::parse_event_t::key) {
      const auto& key = parsed.get_ref<const std::string&>();
      for (const auto& seen : open.back()) twice = twice || seen == key;
      open.back().push_back(key);
    }
    return true;
  };
  Json::parse(text.begin(), text.end(), watch, /*allow_exceptions=*/false);
  return twice;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto message = fw::parse_page_message(text);
  if (message.value.is_discarded()) {
    fuzz::check(!message.error.empty(), "a refused text has a reason");
    fuzz::check(!message.repeated_keys.first(), "a refused text has no repeats");
    // Nesting and NUL bytes are this reader's own refusals; everything else the library refuses too.
    if (message.error.starts_with("nested deeper") || holds_nul_byte(text)) return 0;
    fuzz::check(Json::parse(text.begin(), text.end(), nullptr, false).is_discarded(),
                "only texts that are no JSON are refused");
    return 0;
  }
  fuzz::check(!holds_nul_byte(text), "nothing follows the value");
  fuzz::check(Json::parse(text.begin(), text.end(), nullptr, false) == message.value,
              "the value is the library's, last value of a repeated key in its first place");
  // A value replaced by a later repeat leaves a repeat in its parent, so some repeat always remains.
  fuzz::check(message.repeated_keys.first().has_value() == any_key_twice(text),
              "a repeat is reported exactly when the text gives a key twice");
  const auto again = fw::parse_page_message(compact(message.value));
  fuzz::check(again.value == message.value && !again.repeated_keys.first(), "the written value reads back");
  return 0;
}
