/*
 * Collects room announcements from the discovery port for a limited time and passes the sorted
 * list as JSON to a callback. classroom_discover opens the socket at once, then starts
 * listen_for_rooms on a strand that the socket and the deadline timer share, so the cancel cannot
 * run alongside the coroutine's own socket calls.
 */
#include "discovery/classroom_discover.hpp"

#include <boost/asio.hpp>
#include <algorithm>
#include <array>
#include <exception>
#include <memory>
#include <string_view>

#include "discovery/announcement.hpp"
#include "discovery/room.hpp"

namespace lumor::discovery {

namespace {

namespace asio = boost::asio;
using udp = asio::ip::udp;

constexpr std::uint64_t DEFAULT_SECONDS = 4;
constexpr std::uint64_t MIN_SECONDS = 1;
constexpr std::uint64_t MAX_SECONDS = 10;
// One byte more than an announcement may have, so an over-long datagram shows.
constexpr std::size_t RECEIVE_BUFFER_BYTES = MAX_ANNOUNCEMENT_BYTES + 1;

asio::awaitable<Json> listen_for_rooms(std::shared_ptr<udp::socket> socket,
                                       asio::steady_timer::time_point deadline) {
  // The deadline cancels the pending receive; the timer's handler shares the socket so it can
  // never outlive it.
  asio::steady_timer timer(socket->get_executor(), deadline);
  timer.async_wait([socket](boost::system::error_code) {
    boost::system::error_code ignored;
    socket->cancel(ignored);
  });

  RoomList rooms;
  std::array<char, RECEIVE_BUFFER_BYTES> buffer{};
  udp::endpoint sender;
  // The clock is checked before each receive because the timer may fire while a datagram is being
  // handled, when there is no pending receive to cancel.
  while (asio::steady_timer::clock_type::now() < deadline) {
    boost::system::error_code ec;
    const auto received =
        co_await socket->async_receive_from(asio::buffer(buffer), sender, asio::redirect_error(asio::use_awaitable, ec));
    // The deadline's cancel arrives here as an error, and the loop condition then ends the search;
    // any other receive error just leads to another try.
    if (ec || !sender.address().is_v4()) continue;
    // The view covers only the received bytes and points into the buffer that the next receive
    // overwrites.
    auto room = room_from_datagram(std::string_view(buffer.data(), received), sender.address().to_v4().to_uint());
    if (room) rooms.add(std::move(*room));
  }
  boost::system::error_code ignored;
  timer.cancel(ignored);
  socket->close(ignored);
  co_return rooms_json(rooms.sorted());
}

}  // namespace

// No value gives 4 seconds, 0 is raised to 1 and 60 is cut to 10.
std::chrono::seconds listening_time(std::optional<std::uint64_t> seconds) {
  return std::chrono::seconds(std::clamp(seconds.value_or(DEFAULT_SECONDS), MIN_SECONDS, MAX_SECONDS));
}

void classroom_discover(asio::io_context& io, std::optional<std::uint64_t> seconds, DiscoverDone done) {
  auto strand = asio::make_strand(io);
  auto socket = std::make_shared<udp::socket>(strand);
  boost::system::error_code ec;
  socket->open(udp::v4(), ec);
  // No address reuse is set, so a second search started while another holds the port fails here
  // with an error.
  if (!ec) socket->bind(udp::endpoint(asio::ip::address_v4::any(), DISCOVERY_PORT), ec);
  if (ec) {
    // On this path `done` runs on the caller's thread before classroom_discover returns; otherwise
    // it runs later, when the coroutine completes.
    done(fw::Error{DISCOVER_ERROR_PREFIX + ec.message()});
    return;
  }
  const auto deadline = asio::steady_timer::clock_type::now() + listening_time(seconds);
  asio::co_spawn(strand, listen_for_rooms(std::move(socket), deadline),
                 [done = std::move(done)](std::exception_ptr failure, Json rooms) {
                   // An exception that leaves the coroutine arrives as `failure`, with `rooms`
                   // carrying no result; rethrowing it is the way to get at its message.
                   if (!failure) return done(std::move(rooms));
                   try {
                     std::rethrow_exception(failure);
                   } catch (const std::exception& e) {
                     done(fw::Error{DISCOVER_ERROR_PREFIX + std::string(e.what())});
                   } catch (...) {
                     done(fw::Error{DISCOVER_ERROR_PREFIX + std::string("unknown error")});
                   }
                 });
}

}  // namespace lumor::discovery
