/*
 * Gives the classroom tests an event log, threads to run a room on, and clients to connect to it.
 * EventLog collects from the room's threads what a test waits for. TestClient turns asynchronous
 * websocket calls into blocking ones with a deadline, on an io_context of its own. The raw socket
 * functions work below the websocket library, so a test can send frames byte by byte and watch the
 * connection close.
 */
#include "room_harness.hpp"

namespace lumor::classroom::testing {

Json join(const std::string& id) { return classroom_event_json(ClassroomEvent::join(id)); }
Json leave(const std::string& id) { return classroom_event_json(ClassroomEvent::leave(id)); }
Json message(const std::string& id, const std::string& data) {
  return classroom_event_json(ClassroomEvent::message(id, data));
}

EventSink EventLog::sink() {
  // The sink keeps a pointer to the log, so the log has to outlive whatever emits into it. Events
  // under other names are ignored.
  return [this](std::string_view name, Json payload) {
    if (name == "classroom") record(std::move(payload));
  };
}

void EventLog::record(Json event) {
  {
    std::lock_guard lock(mutex_);
    events_.push_back(std::move(event));
  }
  // Notified after the lock is released, so that a woken waiter can take it at once.
  changed_.notify_all();
}

bool EventLog::wait_until(const std::function<bool(const std::vector<Json>&)>& done,
                          std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  // `done` runs with the lock held, so it must look just at the vector it is given and not call
  // back into the log.
  return changed_.wait_for(lock, timeout, [&] { return done(events_); });
}

bool EventLog::wait_for(const Json& event, std::chrono::milliseconds timeout) {
  return wait_until(
      [&](const std::vector<Json>& events) { return std::find(events.begin(), events.end(), event) != events.end(); },
      timeout);
}

std::vector<Json> EventLog::events() const {
  std::lock_guard lock(mutex_);
  // Returns a copy made under the lock, because other threads may add events while the caller
  // reads.
  return events_;
}

std::vector<Json> EventLog::events_of(const std::string& id) const {
  std::vector<Json> found;
  for (auto& event : events()) {
    if (event["id"] == id) found.push_back(event);
  }
  return found;
}

// The work guard keeps run() from returning while there is nothing to do yet. With four threads,
// handlers can really run at the same time.
Runtime::Runtime() : work_(io_.get_executor()) {
  for (int i = 0; i < 4; ++i) threads_.emplace_back([this] { io_.run(); });
}

Runtime::~Runtime() {
  work_.reset();
  // Without the stop, operations still waiting would keep run() going and the joins would hang.
  io_.stop();
  for (auto& thread : threads_) thread.join();
}

TestClient::TestClient() : ws_(io_) {}

error_code TestClient::run(const std::function<void(std::function<void(error_code)>)>& start) {
  std::optional<error_code> result;
  // The completion handler writes to a local variable, so this function must not return while the
  // operation is still pending.
  start([&](error_code ec) { result = ec; });
  io_.restart();
  const auto deadline = std::chrono::steady_clock::now() + WAIT;
  while (!result && io_.run_one_until(deadline) > 0) {
  }
  if (!result) {
    error_code ignored;
    // Closing the socket cancels the overdue operation. The loop below then runs until its handler
    // has been called, since a later call would write to a stack frame that is gone.
    beast::get_lowest_layer(ws_).close(ignored);
    io_.restart();
    while (!result && io_.run_one() > 0) {
    }
    return asio::error::timed_out;
  }
  return *result;
}

std::unique_ptr<TestClient> TestClient::connect(std::uint16_t port, const Options& options) {
  std::unique_ptr<TestClient> client(new TestClient());
  auto& ws = client->ws_;
  // Keeps a text sent by send_text in a single frame; splitting is left to send_text_in_fragments.
  ws.auto_fragment(false);
  ws.write_buffer_bytes(64 * 1024);
  ws.read_message_max(0);  // the host's own texts are not limited
  const tcp::endpoint room(asio::ip::address_v4::loopback(), port);
  if (client->run([&](auto done) { beast::get_lowest_layer(ws).async_connect(room, done); })) return nullptr;
  if (options.origin) {
    ws.set_option(websocket::stream_base::decorator(
        [origin = *options.origin](websocket::request_type& request) { request.set(beast::http::field::origin, origin); }));
  }
  const auto ec = client->run([&](auto done) { ws.async_handshake("127.0.0.1", options.target, done); });
  // A refused handshake gives a null pointer just like a failed connection, so tests can check for
  // a refusal that way.
  if (ec) return nullptr;
  return client;
}

error_code TestClient::send_text(const std::string& text) {
  ws_.text(true);
  return run([&](auto done) { ws_.async_write(asio::buffer(text), [done](error_code ec, std::size_t) { done(ec); }); });
}

error_code TestClient::send_text_in_fragments(const std::string& text, std::size_t piece) {
  ws_.text(true);
  // 10 bytes in pieces of 4 go out as 4, 4 and 2, and just the third is marked last since 8 + 2 is
  // 10. `piece` must be above 0 or the loop never advances, and an empty text sends nothing.
  for (std::size_t offset = 0; offset < text.size(); offset += piece) {
    const auto size = std::min(piece, text.size() - offset);
    const bool last = offset + size == text.size();
    const auto ec = run([&](auto done) {
      ws_.async_write_some(last, asio::buffer(text.data() + offset, size),
                           [done](error_code ec, std::size_t) { done(ec); });
    });
    if (ec) return ec;
  }
  return {};
}

TestClient::Received TestClient::read() {
  // async_read appends to the buffer, so the previous text has to be dropped first.
  buffer_.consume(buffer_.size());
  Received received;
  received.ec = run([&](auto done) { ws_.async_read(buffer_, [done](error_code ec, std::size_t) { done(ec); }); });
  if (!received.ec) received.text = beast::buffers_to_string(buffer_.data());
  return received;
}

error_code TestClient::close() {
  return run([&](auto done) { ws_.async_close(websocket::close_code::normal, done); });
}

tcp::socket raw_connect(asio::io_context& io, std::uint16_t port, error_code& ec) {
  tcp::socket socket(io);
  socket.connect(tcp::endpoint(asio::ip::address_v4::loopback(), port), ec);
  return socket;
}

// Gives what arrived before the connection ended, or nothing if it is still open at the deadline.
// An empty string therefore means closed without a word.
std::optional<std::string> read_until_closed(tcp::socket& socket, std::chrono::milliseconds timeout) {
  std::string received;
  std::array<char, 4096> chunk{};
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  socket.non_blocking(true);
  while (std::chrono::steady_clock::now() < deadline) {
    error_code ec;
    const auto n = socket.read_some(asio::buffer(chunk), ec);
    if (ec == asio::error::would_block) {
      std::this_thread::sleep_for(5ms);
      continue;
    }
    // An orderly close and a reset both end up here and count as closed.
    if (ec) return received;
    received.append(chunk.data(), n);
  }
  return std::nullopt;
}

std::string read_exactly(tcp::socket& socket, std::size_t size, std::chrono::milliseconds timeout) {
  std::string received;
  std::array<char, 4096> chunk{};
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  socket.non_blocking(true);
  while (received.size() < size && std::chrono::steady_clock::now() < deadline) {
    error_code ec;
    // Asks for no more than is still missing, so bytes that follow stay in the socket for the next
    // read. The result is shorter than `size` on a timeout or a close.
    const auto n = socket.read_some(asio::buffer(chunk.data(), std::min(chunk.size(), size - received.size())), ec);
    if (ec == asio::error::would_block) {
      std::this_thread::sleep_for(5ms);
      continue;
    }
    if (ec) break;
    received.append(chunk.data(), n);
  }
  return received;
}

tcp::socket raw_pupil(asio::io_context& io, std::uint16_t port) {
  error_code ec;
  auto socket = raw_connect(io, port, ec);
  asio::write(socket, asio::buffer(UPGRADE_REQUEST), ec);
  std::string head;
  while (!ec && head.find("\r\n\r\n") == std::string::npos) {
    // The answer's head is read byte by byte because frames may follow it directly, and a larger
    // read would swallow their start. The socket is left in non-blocking mode by this.
    const auto byte = read_exactly(socket, 1);
    if (byte.empty()) break;
    head += byte;
  }
  return socket;
}

// Builds a client frame by hand, so a test can choose the first byte, with its final bit and
// opcode, freely. The payload may be at most 65535 bytes, as the 64-bit length form is not
// written.
std::string masked_frame(std::uint8_t first_byte, std::string_view payload) {
  std::string frame{static_cast<char>(first_byte)};
  if (payload.size() < 126) {
    frame += static_cast<char>(0x80 | payload.size());
  } else {
    frame += static_cast<char>(0x80 | 126);
    // The marker 126 announces a two-byte length, high byte first: 300 becomes 0x01 0x2C.
    frame += static_cast<char>(payload.size() >> 8);
    frame += static_cast<char>(payload.size() & 0xFF);
  }
  const char key[4] = {0x11, 0x22, 0x33, 0x44};
  frame.append(key, 4);
  // Clients have to mask their payload: each byte is XORed with the key byte at its position
  // modulo 4, so a leading "a" (0x61) is sent as 0x70.
  for (std::size_t i = 0; i < payload.size(); ++i) frame += static_cast<char>(payload[i] ^ key[i % 4]);
  return frame;
}

}  // namespace lumor::classroom::testing
