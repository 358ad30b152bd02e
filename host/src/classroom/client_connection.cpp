#include "classroom/client_connection.hpp"

#include <boost/beast/http.hpp>

namespace lumor::classroom {

namespace {

void configure(WebSocket& ws) {
  websocket::stream_base::timeout timeouts{};
  timeouts.handshake_timeout = HANDSHAKE_DEADLINE;
  timeouts.idle_timeout = IDLE_DEADLINE;
  timeouts.keep_alive_pings = true;
  ws.set_option(timeouts);

  websocket::permessage_deflate no_compression;
  no_compression.server_enable = false;
  ws.set_option(no_compression);

  ws.read_message_max(MAX_INCOMING_MESSAGE);
  ws.write_buffer_bytes(WRITE_BUFFER_BYTES);
  ws.auto_fragment(false);  // one text, one frame
  ws.text(true);
}

// The opening request, read under the handshake deadline (the WebSocket layer's own deadline
// starts only with its answer).
asio::awaitable<std::optional<beast::http::request<beast::http::empty_body>>> read_upgrade_request(
    const std::shared_ptr<WebSocket>& ws) {
  asio::steady_timer deadline(ws->get_executor(), HANDSHAKE_DEADLINE);
  deadline.async_wait([ws](error_code expired) {
    error_code ignored;
    if (!expired) beast::get_lowest_layer(*ws).close(ignored);
  });
  beast::flat_buffer buffer;
  beast::http::request_parser<beast::http::empty_body> parser;
  parser.header_limit(HANDSHAKE_HEADER_LIMIT);
  error_code ec;
  co_await beast::http::async_read(ws->next_layer(), buffer, parser, awaitable_into(ec));
  deadline.cancel();
  if (ec) co_return std::nullopt;
  co_return parser.release();
}

}  // namespace

asio::awaitable<void> client_writer(OutgoingReceiver queue, std::shared_ptr<WebSocket> ws) {
  error_code ec;
  while (auto text = co_await queue.next()) {
    co_await ws->async_write(asio::buffer(*text), awaitable_into(ec));
    if (ec) break;
  }
  if (queue.aborted()) co_return;
  queue.release();
  co_await ws->async_close(websocket::close_reason{}, awaitable_into(ec));
}

asio::awaitable<void> client_task(tcp::socket socket, std::string id, HandshakeSlot slot,
                                  std::shared_ptr<ClientMap> clients, EventSink sink) {
  auto executor = socket.get_executor();
  auto ws = std::make_shared<WebSocket>(std::move(socket));
  configure(*ws);

  error_code ec;
  auto request = co_await read_upgrade_request(ws);
  if (!request) co_return;
  co_await ws->async_accept(*request, awaitable_into(ec));
  if (ec) co_return;

  auto [sender, receiver, writer] = make_outgoing_queue(executor);
  if (!clients->register_client(std::move(slot), id, std::move(sender))) {
    // The room stopped during the handshake: part as a stopped room's clients do, silently.
    co_await ws->async_close(websocket::close_reason{}, awaitable_into(ec));
    co_return;
  }
  (void)emit_classroom_event(sink, ClassroomEvent::join(id));
  asio::co_spawn(executor, client_writer(std::move(receiver), ws), asio::detached);

  beast::flat_buffer message(READ_BUFFER_BYTES);
  for (;;) {
    co_await ws->async_read(message, awaitable_into(ec));
    if (ec) break;
    if (ws->got_text()) {
      (void)emit_classroom_event(sink, ClassroomEvent::message(id, beast::buffers_to_string(message.data())));
    }
    message.consume(message.size());
  }

  clients->unregister_client(id);
  writer.abort();
  // Beast has finished the closing handshake or failed the connection by now; this only
  // cuts a write that a stalled peer would otherwise keep pending.
  beast::get_lowest_layer(*ws).close(ec);
  (void)emit_classroom_event(sink, ClassroomEvent::leave(id));
}

}  // namespace lumor::classroom
