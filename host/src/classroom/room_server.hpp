#pragma once
// The running room: its listener's accept loop, its clients, its stop signal.
#include <cstdint>
#include <memory>
#include <optional>

#include "classroom/asio.hpp"
#include "classroom/classroom_event.hpp"
#include "classroom/client_map.hpp"
#include "classroom/stop_signal.hpp"
#include "framework/result.hpp"

namespace lumor::classroom {

inline constexpr std::uint16_t ROOM_PORT_FIRST = 47800;
inline constexpr std::uint16_t ROOM_PORT_LAST = 47819;
inline constexpr int LISTEN_BACKLOG = 128;

struct RoomServer {
  RoomServer(StopSender stop, std::shared_ptr<ClientMap> clients, std::uint16_t port);
  RoomServer(RoomServer&&) noexcept = default;
  RoomServer& operator=(RoomServer&&) = delete;
  ~RoomServer();  // runs stop_room

  std::optional<StopSender> stop;
  std::shared_ptr<ClientMap> clients;
  std::uint16_t port;
};

// Listens on the first free port of 47800..47819 on 0.0.0.0; the failure is that of the last port.
fw::Result<RoomServer> start_room(asio::io_context& io, EventSink sink);

// Fires the stop signal (once) and empties the client map; safe to call again.
void stop_room(RoomServer& room);

// Admits connections until the stop signal; each client task gets a strand of `io` of its own.
asio::awaitable<void> accept_loop(asio::io_context& io, std::shared_ptr<tcp::acceptor> listener,
                                  std::shared_ptr<ClientMap> clients, EventSink sink, StopReceiver stop);

}  // namespace lumor::classroom
