#pragma once
// What the scheme handler asks of the web tree for every request of the web view.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/assets/brotli_stream.hpp"

namespace lumor::fw {

class Assets {
 public:
  virtual ~Assets() = default;
  // The file's uncompressed bytes, or nothing for a path that is not a key ("/" and folders are not keys).
  virtual std::optional<std::vector<std::uint8_t>> get(std::string_view path) const = 0;
  // The same file as a reader that decodes it as it is read, where the tree can hand one out; a tree
  // that cannot is served whole through `get`.
  virtual std::optional<BrotliReader> open(std::string_view) const { return std::nullopt; }
  // CSP sources for a page: every script hash ("'sha256-…'"), then the page's own list.
  virtual std::vector<std::string> csp_hashes(std::string_view page_path) const = 0;
};

}  // namespace lumor::fw
