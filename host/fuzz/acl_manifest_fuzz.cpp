// The permission tool's reading of a manifest (and of a capability) from any text: refused with a
// message or read, never a crash; a read manifest resolves into keys of its own commands only.
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.hpp"
#include "tools/resolve_acl/capability.hpp"
#include "tools/resolve_acl/json_text.hpp"
#include "tools/resolve_acl/manifest.hpp"
#include "tools/resolve_acl/resolve.hpp"
#include "tools/resolve_acl/table_writer.hpp"

using namespace lumor;
using namespace lumor::resolve_acl;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto document = read_json_text(text);
  if (!document) {
    fuzz::check(!document.error().empty(), "a refusal says why");
    return 0;
  }
  (void)read_capability(document.value());
  const auto manifest = read_manifest(document.value());
  if (!manifest) return 0;

  std::set<std::string> keys;
  for (const auto& command : manifest.value().commands) {
    fuzz::check(!holds_nul_byte(command), "no command name holds U+0000");
    keys.insert("plugin:" + manifest.value().plugin + "|" + command);
  }
  const Capability capability{"fuzzed", {"main"}, {}, {manifest.value().name + ":default"}};
  const auto table = resolve(capability, {manifest.value()});
  if (!table) return 0;
  for (const auto& [key, grants] : table.value().allowed)
    fuzz::check(keys.contains(key), "a granted key is one of the manifest's commands");
  (void)table_source(table.value());
  return 0;
}
