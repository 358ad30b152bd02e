#pragma once
// A room on its own runtime, a log of its "classroom" events, and a Beast WebSocket client.
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "classroom/asio.hpp"
#include "classroom/classroom_host.hpp"

namespace lumor::classroom::testing {

using namespace std::chrono_literals;
inline constexpr auto WAIT = 5s;

Json join(const std::string& id);
Json leave(const std::string& id);
Json message(const std::string& id, const std::string& data);

class EventLog {
 public:
  EventSink sink();
  // True once some recorded event equals `event` (kind, id and data).
  bool wait_for(const Json& event, std::chrono::milliseconds timeout = WAIT);
  bool wait_until(const std::function<bool(const std::vector<Json>&)>& done,
                  std::chrono::milliseconds timeout = WAIT);
  std::vector<Json> events() const;
  std::vector<Json> events_of(const std::string& id) const;
  void record(Json event);

 private:
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Json> events_;
};

// The runtime: one io_context and four worker threads, like the application's.
class Runtime {
 public:
  Runtime();
  ~Runtime();
  asio::io_context& io() { return io_; }

 private:
  asio::io_context io_;
  asio::executor_work_guard<asio::io_context::executor_type> work_;
  std::vector<std::thread> threads_;
};

// One pupil: every call runs the client's own io_context until done or the deadline.
class TestClient {
 public:
  struct Options {
    std::string target = "/";
    std::optional<std::string> origin;
  };
  static std::unique_ptr<TestClient> connect(std::uint16_t port, const Options& options);
  static std::unique_ptr<TestClient> connect(std::uint16_t port) { return connect(port, Options{}); }

  error_code send_text(const std::string& text);
  // Sends `text` as several continuation frames of `piece` bytes.
  error_code send_text_in_fragments(const std::string& text, std::size_t piece);
  struct Received {
    error_code ec;  // set when the connection ended instead
    std::string text;
  };
  Received read();
  websocket::close_reason close_reason() const { return ws_.reason(); }
  error_code close();

 private:
  TestClient();
  error_code run(const std::function<void(std::function<void(error_code)>)>& start);

  asio::io_context io_;
  websocket::stream<tcp::socket> ws_;
  beast::flat_buffer buffer_;
};

inline const std::string UPGRADE_REQUEST =
    "GET / HTTP/1.1\r\nHost: x\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
    "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n";

// A connected TCP socket on 127.0.0.1 that speaks no WebSocket.
tcp::socket raw_connect(asio::io_context& io, std::uint16_t port, error_code& ec);
// Reads until the peer ends the connection; what arrived, or nothing on time-out.
std::optional<std::string> read_until_closed(tcp::socket& socket, std::chrono::milliseconds timeout = WAIT);
// Past the opening handshake: the raw socket after the host's 101 answer.
tcp::socket raw_pupil(asio::io_context& io, std::uint16_t port);
// One frame as a client sends it, masked: `first_byte` holds FIN, the reserved bits and the opcode
// (0x81 a whole text, 0x88 a close). Payloads up to 65535 bytes.
std::string masked_frame(std::uint8_t first_byte, std::string_view payload);
// Exactly `size` bytes, or what came before the connection ended or the time ran out.
std::string read_exactly(tcp::socket& socket, std::size_t size, std::chrono::milliseconds timeout = WAIT);

}  // namespace lumor::classroom::testing
