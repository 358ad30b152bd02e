/*
 * Sends the same datagram once from each source address, through a short-lived socket per address.
 * The calls are synchronous, so a pass occupies the calling thread until it ends.
 */
#include "discovery/announce_loop.hpp"

#include "discovery/private_ipv4.hpp"

namespace lumor::discovery {

void send_from_addresses(const asio::any_io_executor& executor, const std::string& bytes,
                         const udp::endpoint& destination, const std::vector<std::uint32_t>& sources) {
  for (const auto source : sources) {
    boost::system::error_code ec;
    udp::socket socket(executor);
    socket.open(udp::v4(), ec);
    if (!ec) socket.bind(udp::endpoint(asio::ip::address_v4(source), 0), ec);
    if (ec) continue;
    // Without this option the system refuses to send to a broadcast address. A failure from here
    // on is dropped, and the next address still gets its turn.
    socket.set_option(asio::socket_base::broadcast(true), ec);
    socket.send_to(asio::buffer(bytes), destination, 0, ec);
    socket.close(ec);
  }
}

void send_announcement_pass(const asio::any_io_executor& executor, const std::string& bytes,
                            const udp::endpoint& destination) {
  send_from_addresses(executor, bytes, destination, private_ipv4_addresses());
}

}  // namespace lumor::discovery
