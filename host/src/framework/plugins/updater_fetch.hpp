#pragma once
// Fetching a feed or a package with libcurl: blocking, so it runs on the async runtime.
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "framework/plugins/updater_feed.hpp"
#include "framework/result.hpp"

namespace lumor::fw {

struct FetchLimits {
  std::chrono::seconds connect{15};
  // A transfer slower than one byte a second for this long has stalled.
  std::chrono::seconds stall{30};
  std::chrono::seconds total{60};
  std::uint64_t max_bytes = 1 << 20;
};

struct FetchProgress {
  // Once, before the first chunk: the announced length, or nothing when the server gives none.
  std::function<void(std::optional<std::uint64_t> total)> on_start;
  std::function<void(std::size_t chunk)> on_chunk;
};

// The whole body of a successful response. Redirects may only lead to https addresses.
Result<std::vector<unsigned char>> fetch(std::string_view url, Transport transport, const FetchLimits& limits,
                                         const FetchProgress& progress = {});

}  // namespace lumor::fw
