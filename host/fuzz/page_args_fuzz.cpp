// A page call's arguments decoded as the commands decode them: each decoding answers at most once,
// and exactly when it yields nothing.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "discovery/announce_info.hpp"
#include "framework/args.hpp"
#include "framework/page_message.hpp"
#include "fuzz/fuzz_check.hpp"

using namespace lumor;

namespace {

// Each decoding works on its own copy of the call with a fresh count, so answers from one cannot
// be mistaken for another's.
struct Call {
  fw::Invoke invoke;
  int answers = 0;
};

template <class T>
void decode_required(const fw::Invoke& base, const char* key) {
  Call call{base};
  // The responder refers to the local call, which outlives the decoding below.
  call.invoke.responder = fw::Responder([&call](bool resolved, Json) {
    fuzz::check(!resolved, "decoding only ever rejects");
    ++call.answers;
  });
  const auto value = fw::required_arg<T>(call.invoke, key);
  // With a value the count must be 0, without one exactly 1; a silent failure and a double answer
  // both break this.
  fuzz::check(call.answers == (value ? 0 : 1), "a required argument answers once exactly when it fails");
}

template <class T>
void decode_optional(const fw::Invoke& base, const char* key) {
  Call call{base};
  call.invoke.responder = fw::Responder([&call](bool, Json) { ++call.answers; });
  // An empty result alone does not show whether an optional argument failed, so the decoder
  // reports failure through this flag.
  bool ok = true;
  const auto value = fw::optional_arg<T>(call.invoke, key, ok);
  fuzz::check(call.answers == (ok ? 0 : 1), "an optional argument answers once exactly when it fails");
  fuzz::check(ok || !value, "a failed argument has no value");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto message = fw::parse_page_message(text);
  // Arguments are looked up by key, so only an object goes on; a refused text stops here as well.
  if (!message.value.is_object()) return 0;
  fw::Invoke call;
  call.command = "fuzzed";
  call.args = std::move(message.value);
  // The repeats travel with the arguments because the check on "info" below asks the call for
  // them.
  call.repeated_keys = std::move(message.repeated_keys);
  decode_required<bool>(call, "on");
  decode_required<std::string>(call, "data");
  decode_required<std::int64_t>(call, "handler");
  decode_required<std::vector<std::string>>(call, "paths");
  decode_optional<std::string>(call, "to");
  decode_optional<std::uint64_t>(call, "seconds");
  // The record argument as `classroom_announce` reads it; its own properties are fuzzed apart.
  if (auto info = call.args.find("info"); info != call.args.end() && !fw::repeated_key_text(call, "info"))
    (void)discovery::read_announce_info(*info);
  return 0;
}
