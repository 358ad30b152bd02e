#pragma once
// The life of one pupil connection: handshake, registration, reading, and the writer task.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "classroom/asio.hpp"
#include "classroom/classroom_event.hpp"
#include "classroom/client_map.hpp"
#include "classroom/outgoing_queue.hpp"

namespace lumor::classroom {

using WebSocket = websocket::stream<tcp::socket>;

inline constexpr std::size_t MAX_INCOMING_MESSAGE = 16 * 1024;  // also bounds one frame
// Cap of a connection's read buffer; the message limit keeps it far below in practice.
inline constexpr std::size_t READ_BUFFER_BYTES = 128 * 1024;
inline constexpr std::size_t WRITE_BUFFER_BYTES = 128 * 1024;
// Beast alone would refuse upgrade requests over 1536 bytes; browsers' may carry long headers.
inline constexpr std::uint32_t HANDSHAKE_HEADER_LIMIT = 8 * 1024;
// Bounds the opening handshake and the closing one, so silent peers cannot hold a place forever.
inline constexpr std::chrono::seconds HANDSHAKE_DEADLINE{10};
// A connection that has sent nothing for half of this is pinged, and ended when the whole passes
// in silence. This also bounds the wait for a peer that never finishes a failed connection.
inline constexpr std::chrono::seconds IDLE_DEADLINE{30};

// Handshake, "join", read loop, "leave". Runs on the socket's (strand) executor.
asio::awaitable<void> client_task(tcp::socket socket, std::string id, HandshakeSlot slot,
                                  std::shared_ptr<ClientMap> clients, EventSink sink);

// Sends each queued text as one text frame, then a close frame without status code.
asio::awaitable<void> client_writer(OutgoingReceiver queue, std::shared_ptr<WebSocket> socket);

}  // namespace lumor::classroom
