#pragma once
// The life of one pupil connection: handshake, registration, reading, and the writer task.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "classroom/asio.hpp"
#include "classroom/classroom_event.hpp"
#include "classroom/client_map.hpp"
#include "classroom/outgoing_queue.hpp"
#include "classroom/websocket_frames.hpp"

namespace lumor::classroom {

inline constexpr std::size_t MAX_INCOMING_MESSAGE = 16 * 1024;  // also bounds one frame
// Cap of a connection's read buffer; whole frames leave it, so it holds at most one frame more.
inline constexpr std::size_t READ_BUFFER_BYTES = 128 * 1024;
// Beast alone would refuse upgrade requests over 1536 bytes; browsers' may carry long headers.
// Longer headers are answered 431.
inline constexpr std::uint32_t HANDSHAKE_HEADER_LIMIT = 8 * 1024;
// Bounds the opening handshake and the closing one, so silent peers cannot hold a place forever.
inline constexpr std::chrono::seconds HANDSHAKE_DEADLINE{10};
// A connection that has sent nothing for half of this is pinged, and ended when the whole passes
// in silence.
inline constexpr std::chrono::seconds IDLE_DEADLINE{30};

// One pupil's socket, from the accept to the end. Used only on the socket's strand.
class PupilSocket : public std::enable_shared_from_this<PupilSocket> {
 public:
  explicit PupilSocket(tcp::socket socket);

  // Frames leave whole and one at a time, whoever sends them; none after the close frame.
  asio::awaitable<error_code> send(Opcode opcode, std::string_view payload);
  // Answers in the background; a newer ping replaces one not yet answered.
  void answer_ping(std::string payload);
  // From now on the connection must end within HANDSHAKE_DEADLINE.
  void start_closing();
  // Starts the closing handshake: the close frame (once), under the closing deadline.
  asio::awaitable<void> send_close(std::string_view payload);
  // Sends the close frame if none went yet, then ends the connection, within the same deadline.
  asio::awaitable<void> part(std::string_view close_payload);

  // Cuts the connection when HANDSHAKE_DEADLINE passes before `disarm_deadline`.
  void arm_deadline();
  void disarm_deadline();
  // Ends every pending read and write at once.
  void cut();

  // Pings a pupil silent for half the idle deadline, cuts it after the whole.
  void watch_silence();
  void heard() { last_heard_ = std::chrono::steady_clock::now(); }
  void stop_watching();

  tcp::socket socket;

 private:
  asio::awaitable<void> silence_watch();

  bool writes_at_once_ = false;  // the socket is non-blocking, so a write never waits
  bool sending_ = false;
  bool close_sent_ = false;
  bool closing_ = false;
  asio::steady_timer turn_;
  asio::steady_timer deadline_;
  std::uint64_t deadline_generation_ = 0;
  std::optional<std::string> unanswered_ping_;
  bool answering_ = false;
  bool watching_ = false;
  asio::steady_timer silence_;
  std::chrono::steady_clock::time_point last_heard_;
};

// Handshake, "join", read loop, "leave". Runs on the socket's (strand) executor.
asio::awaitable<void> client_task(tcp::socket socket, std::string id, HandshakeSlot slot,
                                  std::shared_ptr<ClientMap> clients, EventSink sink);

// Sends each queued text as one text frame, then a close frame without status code.
asio::awaitable<void> client_writer(OutgoingReceiver queue, std::shared_ptr<PupilSocket> pupil);

}  // namespace lumor::classroom
