/*
 * Binds a TCP listener to the first port in the room range that accepts it and runs the accept
 * loop as a detached coroutine. The stop signal has two halves: the returned RoomServer keeps the
 * sender and accept_loop the receiver, while both share the client map. Each accepted socket must
 * first win a slot in that map, then moves into its own client task. Stopping fires the signal,
 * which posts the listener's close to its strand, and then closes the map.
 */
#include "classroom/room_server.hpp"

#include <chrono>
#include <string>

#include "classroom/client_connection.hpp"

namespace lumor::classroom {

namespace {

// A failing accept (out of descriptors, say) would otherwise spin.
constexpr std::chrono::milliseconds ACCEPT_RETRY_PAUSE{20};

bool listen_on(tcp::acceptor& listener, std::uint16_t port, error_code& failure) {
  // Errors of optional or cleanup steps go here, so `failure` keeps the open, bind or listen error
  // that start_room reports.
  error_code ignored;
  listener.open(tcp::v4(), failure);
  if (failure) return false;
#ifndef _WIN32
  // Lets a new room take a port whose old connections linger in TIME_WAIT. On Windows the same
  // option would let two listeners share a port, so it stays off there.
  listener.set_option(asio::socket_base::reuse_address(true), ignored);
#endif
  listener.bind(tcp::endpoint(asio::ip::address_v4::any(), port), failure);
  if (!failure) listener.listen(LISTEN_BACKLOG, failure);
  if (!failure) return true;
  // start_room tries the next port with this same acceptor, and open fails on one that is still
  // open.
  listener.close(ignored);
  return false;
}

}  // namespace

RoomServer::RoomServer(StopSender stop, std::shared_ptr<ClientMap> clients, std::uint16_t port)
    : stop(std::move(stop)), clients(std::move(clients)), port(port) {}

RoomServer::~RoomServer() { stop_room(*this); }

// A moved-from room also comes through here: its `stop` is still engaged but holds an empty
// sender, so fire does nothing, and its `clients` is null.
void stop_room(RoomServer& room) {
  if (room.stop) {
    room.stop->fire();
    room.stop.reset();
  }
  if (room.clients) room.clients->close();
}

fw::Result<RoomServer> start_room(asio::io_context& io, EventSink sink) {
  auto listener = std::make_shared<tcp::acceptor>(asio::make_strand(io));
  error_code failure;
  bool listening = false;
  for (unsigned port = ROOM_PORT_FIRST; port <= ROOM_PORT_LAST && !listening; ++port) {
    listening = listen_on(*listener, static_cast<std::uint16_t>(port), failure);
  }
  if (!listening) return fw::Error{failure.message()};

  const auto local = listener->local_endpoint(failure);
  if (failure) {
    error_code ignored;
    listener->close(ignored);
    return fw::Error{failure.message()};
  }

  auto clients = std::make_shared<ClientMap>();
  auto [stop, stop_receiver] = make_stop_signal();
  asio::co_spawn(listener->get_executor(),
                 accept_loop(io, listener, clients, std::move(sink), std::move(stop_receiver)), asio::detached);
  return RoomServer(std::move(stop), std::move(clients), local.port());
}

asio::awaitable<void> accept_loop(asio::io_context& io, std::shared_ptr<tcp::acceptor> listener,
                                  std::shared_ptr<ClientMap> clients, EventSink sink, StopReceiver stop) {
  const auto loop_executor = listener->get_executor();
  // Closing the listener on its own strand ends a pending accept.
  stop.on_fire([loop_executor, weak = std::weak_ptr<tcp::acceptor>(listener)] {
    asio::post(loop_executor, [weak] {
      if (auto listener = weak.lock()) {
        error_code ignored;
        listener->close(ignored);
      }
    });
  });

  std::uint64_t client_counter = 1;
  asio::steady_timer retry_pause(loop_executor);
  error_code ec;
  while (!stop.fired()) {
    tcp::socket connection = co_await listener->async_accept(asio::make_strand(io), awaitable_into(ec));
    if (ec) {
      // The close caused by a stop also arrives as an accept error, and this check leaves without
      // the retry pause.
      if (stop.fired()) break;
      retry_pause.expires_after(ACCEPT_RETRY_PAUSE);
      co_await retry_pause.async_wait(awaitable_into(ec));
      continue;
    }
    auto slot = clients->admit();
    if (!slot) {
      connection.close(ec);  // full (or stopped): nothing sent, no number spent
      continue;
    }
    // The counter moves only after admission, so if the second of three connections is refused,
    // the others are still "s1" and "s2".
    std::string id = "s" + std::to_string(client_counter++);
    // Taken beforehand because the arguments below may be evaluated in any order, and one of them
    // moves the socket away.
    const auto connection_executor = connection.get_executor();
    asio::co_spawn(connection_executor,
                   client_task(std::move(connection), std::move(id), std::move(*slot), clients, sink),
                   asio::detached);
  }
  listener->close(ec);
}

}  // namespace lumor::classroom
