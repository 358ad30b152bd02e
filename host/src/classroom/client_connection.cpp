#include "classroom/client_connection.hpp"

#include <array>

#include <boost/beast/http.hpp>

namespace lumor::classroom {

namespace http = beast::http;

namespace {

// The answer to a request the parser refused, or nothing when the peer went away instead.
std::optional<http::status> refusal_for(error_code ec) {
  if (ec == http::error::header_limit) return http::status::request_header_fields_too_large;
  if (ec.category() != make_error_code(http::error::end_of_stream).category()) return std::nullopt;
  if (ec == http::error::end_of_stream || ec == http::error::partial_message) return std::nullopt;
  return http::status::bad_request;
}

asio::awaitable<void> refuse(tcp::socket& socket, http::status status) {
  http::response<http::empty_body> answer{status, 11};
  answer.set(http::field::connection, "close");
  answer.prepare_payload();
  error_code ignored;
  co_await http::async_write(socket, answer, awaitable_into(ignored));
}

// Stops sending and drops what the peer still sends until it closes, so that closing never
// resets the connection before the peer has read our last bytes.
asio::awaitable<void> close_gracefully(tcp::socket& socket) {
  error_code ec;
  socket.shutdown(tcp::socket::shutdown_send, ec);
  std::array<char, 4096> discarded;
  while (!ec) co_await socket.async_read_some(asio::buffer(discarded), awaitable_into(ec));
  socket.close(ec);
}

// The opening handshake under its deadline. True when the connection is a WebSocket now;
// `received` keeps whatever the pupil sent after its request.
asio::awaitable<bool> open_websocket(PupilSocket& pupil, beast::flat_buffer& received) {
  pupil.arm_deadline();
  http::request_parser<http::empty_body> parser;
  parser.header_limit(HANDSHAKE_HEADER_LIMIT);
  error_code ec;
  co_await http::async_read(pupil.socket, received, parser, awaitable_into(ec));
  if (ec) {
    if (const auto status = refusal_for(ec)) co_await refuse(pupil.socket, *status);
  } else {
    // Beast checks the upgrade and answers it: 101, or 400 (426 for another version) when it is none.
    websocket::stream<tcp::socket&> ws(pupil.socket);
    co_await ws.async_accept(parser.get(), awaitable_into(ec));
  }
  if (ec) co_await close_gracefully(pupil.socket);
  pupil.disarm_deadline();
  co_return !ec;
}

// The close frame that answers the pupil's close (its status code echoed) or a broken connection.
std::string close_answer(const Incoming& incoming) {
  if (incoming.kind == Incoming::Kind::close) return incoming.payload.size() >= 2 ? incoming.payload.substr(0, 2) : "";
  return {static_cast<char>(incoming.code >> 8), static_cast<char>(incoming.code & 0xFF)};
}

}  // namespace

PupilSocket::PupilSocket(tcp::socket accepted)
    : socket(std::move(accepted)),
      turn_(socket.get_executor(), asio::steady_timer::time_point::max()),
      deadline_(socket.get_executor()),
      silence_(socket.get_executor()) {
  error_code ec;
  socket.non_blocking(true, ec);
  writes_at_once_ = !ec;
}

asio::awaitable<error_code> PupilSocket::send(Opcode opcode, std::string_view payload) {
  error_code ec;
  while (sending_) co_await turn_.async_wait(awaitable_into(ec));
  if (close_sent_) co_return asio::error::operation_aborted;
  close_sent_ = opcode == Opcode::close;
  sending_ = true;
  const auto header = frame_header(opcode, payload.size());
  const std::array<asio::const_buffer, 2> frame{header.buffer(), asio::buffer(payload)};
  // A frame that fits in the socket's buffer is written here and now: no completion has to be
  // scheduled for it, and no worker woken to run one.
  beast::buffers_suffix<std::array<asio::const_buffer, 2>> rest(frame);
  if (writes_at_once_) {
    rest.consume(socket.write_some(frame, ec));
    if (ec == asio::error::would_block) ec = {};
  }
  if (!ec && beast::buffer_bytes(rest) > 0) co_await asio::async_write(socket, rest, awaitable_into(ec));
  sending_ = false;
  turn_.cancel();
  co_return ec;
}

void PupilSocket::answer_ping(std::string payload) {
  unanswered_ping_ = std::move(payload);
  if (answering_) return;
  answering_ = true;
  asio::co_spawn(
      socket.get_executor(),
      [self = shared_from_this()]() -> asio::awaitable<void> {
        while (self->unanswered_ping_) {
          const auto payload = *std::exchange(self->unanswered_ping_, std::nullopt);
          (void)co_await self->send(Opcode::pong, payload);
        }
        self->answering_ = false;
      },
      asio::detached);
}

void PupilSocket::start_closing() {
  if (closing_) return;
  closing_ = true;
  arm_deadline();
}

asio::awaitable<void> PupilSocket::send_close(std::string_view payload) {
  start_closing();
  (void)co_await send(Opcode::close, payload);
}

asio::awaitable<void> PupilSocket::part(std::string_view close_payload) {
  co_await send_close(close_payload);
  co_await close_gracefully(socket);
  disarm_deadline();
}

void PupilSocket::arm_deadline() {
  const auto armed = ++deadline_generation_;
  deadline_.expires_after(HANDSHAKE_DEADLINE);
  deadline_.async_wait([weak = weak_from_this(), armed](error_code ec) {
    auto self = weak.lock();
    if (!ec && self && self->deadline_generation_ == armed) self->cut();
  });
}

void PupilSocket::disarm_deadline() {
  ++deadline_generation_;
  deadline_.cancel();
}

void PupilSocket::cut() {
  error_code ignored;
  socket.close(ignored);
}

void PupilSocket::watch_silence() {
  watching_ = true;
  heard();
  asio::co_spawn(
      socket.get_executor(), [self = shared_from_this()] { return self->silence_watch(); }, asio::detached);
}

void PupilSocket::stop_watching() {
  watching_ = false;
  silence_.cancel();
}

asio::awaitable<void> PupilSocket::silence_watch() {
  auto since = last_heard_;
  bool pinged = false;
  while (watching_) {
    if (last_heard_ != since) {
      since = last_heard_;
      pinged = false;
    }
    silence_.expires_at(since + (pinged ? IDLE_DEADLINE : IDLE_DEADLINE / 2));
    error_code ec;
    co_await silence_.async_wait(awaitable_into(ec));
    if (!watching_ || last_heard_ != since) continue;
    if (pinged) {
      cut();
      break;
    }
    pinged = true;
    asio::co_spawn(
        socket.get_executor(),
        [self = shared_from_this()]() -> asio::awaitable<void> { (void)co_await self->send(Opcode::ping, {}); },
        asio::detached);
  }
}

asio::awaitable<void> client_writer(OutgoingReceiver queue, std::shared_ptr<PupilSocket> pupil) {
  while (auto text = co_await queue.next()) {
    if (co_await pupil->send(Opcode::text, *text)) break;
  }
  if (queue.aborted()) co_return;
  queue.release();
  // The client task keeps reading: texts the pupil sends until its close answer still count.
  co_await pupil->send_close({});
}

asio::awaitable<void> client_task(tcp::socket socket, std::string id, HandshakeSlot slot,
                                  std::shared_ptr<ClientMap> clients, EventSink sink) {
  const auto executor = socket.get_executor();
  auto pupil = std::make_shared<PupilSocket>(std::move(socket));
  beast::flat_buffer received(READ_BUFFER_BYTES);
  if (!co_await open_websocket(*pupil, received)) co_return;

  // A stopped room's pupil gets what is queued and the close frame within the closing deadline,
  // even when it reads nothing.
  auto [sender, receiver, writer] = make_outgoing_queue([executor, weak = std::weak_ptr(pupil)] {
    asio::post(executor, [weak] {
      if (auto pupil = weak.lock()) pupil->start_closing();
    });
  });
  if (!clients->register_client(std::move(slot), id, std::move(sender))) {
    // The room stopped during the handshake: part as a stopped room's clients do, silently.
    co_await pupil->part({});
    co_return;
  }
  (void)emit_classroom_event(sink, ClassroomEvent::join(id));
  asio::co_spawn(executor, client_writer(std::move(receiver), pupil), asio::detached);
  pupil->watch_silence();

  IncomingFrames frames(MAX_INCOMING_MESSAGE);
  std::string answer;
  for (;;) {
    auto incoming = frames.next(received);
    if (!incoming) {
      error_code ec;
      // Reads into the room the buffer already has and grows it only when a read fills it, so an
      // idle pupil holds a small buffer, not the whole cap.
      const auto size = co_await pupil->socket.async_read_some(
          received.prepare(beast::read_size(received, READ_BUFFER_BYTES)), awaitable_into(ec));
      if (ec) break;
      received.commit(size);
      pupil->heard();
      continue;
    }
    if (incoming->kind == Incoming::Kind::text) {
      (void)emit_classroom_event(sink, ClassroomEvent::message(id, std::move(incoming->payload)));
    } else if (incoming->kind == Incoming::Kind::ping) {
      pupil->answer_ping(std::move(incoming->payload));
    } else {
      answer = close_answer(*incoming);
      break;
    }
  }

  pupil->stop_watching();
  clients->unregister_client(id);
  writer.abort();
  (void)emit_classroom_event(sink, ClassroomEvent::leave(id));
  co_await pupil->part(answer);
}

}  // namespace lumor::classroom
