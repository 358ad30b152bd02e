#pragma once
// The announcer task: one sending pass per tick of a fixed 2-second schedule until stopped.
#include <utility>  // before asio: boost 1.74 misses it in awaitable.hpp
#include <boost/asio.hpp>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "classroom/stop_signal.hpp"
#include "discovery/announcer.hpp"

namespace lumor::discovery {

namespace asio = boost::asio;
using udp = asio::ip::udp;

inline constexpr std::chrono::seconds ANNOUNCE_PERIOD{2};

// One sending pass of `bytes` to `destination`; it reports nothing.
using SendPass =
    std::function<void(const asio::any_io_executor& executor, const std::string& bytes, const udp::endpoint& destination)>;

// From each source address (host order) in turn: a socket bound to it on port 0 with broadcast
// on, one datagram, closed. A failing address is skipped.
void send_from_addresses(const asio::any_io_executor& executor, const std::string& bytes,
                         const udp::endpoint& destination, const std::vector<std::uint32_t>& sources);

// The production pass: from `private_ipv4_addresses`, listed afresh.
void send_announcement_pass(const asio::any_io_executor& executor, const std::string& bytes,
                            const udp::endpoint& destination);

// The first tick is due at once; later ticks keep the schedule, so after a stall the missed ones
// come back to back, each with its pass. A tick finding no payload sends nothing. Run it on a
// strand: the stop wakes the loop by cancelling its timer there. `Timer` is a seam for tests.
template <class Timer = asio::steady_timer>
asio::awaitable<void> announce_loop(udp::endpoint destination, std::shared_ptr<AnnouncePayload> payload,
                                    classroom::StopReceiver stop, SendPass send = send_announcement_pass) {
  const auto executor = co_await asio::this_coro::executor;
  auto timer = std::make_shared<Timer>(executor);
  stop.on_fire([executor, weak = std::weak_ptr<Timer>(timer)] {
    if (weak.expired()) return;  // the loop has ended
    asio::post(executor, [weak] {
      if (auto live = weak.lock()) live->cancel();
    });
  });

  const auto period = std::chrono::duration_cast<typename Timer::duration>(ANNOUNCE_PERIOD);
  auto next_tick = Timer::clock_type::now();
  while (!stop.fired()) {
    timer->expires_at(next_tick);
    boost::system::error_code ec;
    co_await timer->async_wait(asio::redirect_error(asio::use_awaitable, ec));
    if (stop.fired()) break;
    next_tick += period;
    if (ec) continue;
    std::optional<std::string> bytes;
    {
      std::lock_guard lock(payload->mutex);
      bytes = payload->bytes;
    }
    if (bytes) send(executor, *bytes, destination);
  }
}

}  // namespace lumor::discovery
