#pragma once
// The command that listens a few seconds for announcements and lists the rooms heard.
#include <utility>  // before asio: boost 1.74 misses it in awaitable.hpp
#include <boost/asio/io_context.hpp>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

#include "framework/json.hpp"
#include "framework/result.hpp"

namespace lumor::discovery {

inline constexpr const char* DISCOVER_ERROR_PREFIX = "Hľadanie učebne zlyhalo: ";

// `seconds`, 4 when absent, clamped to 1..10.
std::chrono::seconds listening_time(std::optional<std::uint64_t> seconds);

using DiscoverDone = std::function<void(fw::Result<Json> rooms)>;

// Binds 0.0.0.0:47820 (no address reuse, so a second discovery on the machine fails here), listens
// until the deadline on `io` without blocking the caller, and hands `done` the JSON array of
// rooms, or the error text after DISCOVER_ERROR_PREFIX. A failed bind calls `done` before this
// returns.
void classroom_discover(boost::asio::io_context& io, std::optional<std::uint64_t> seconds, DiscoverDone done);

}  // namespace lumor::discovery
