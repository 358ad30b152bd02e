// Real sockets on the discovery port, inside the namespace that netns_fixture.sh builds.
#include <gtest/gtest.h>

#include <cstdlib>
#include <future>
#include <string>
#include <thread>

#include "discovery/announce_loop.hpp"
#include "discovery/announcement.hpp"
#include "discovery/classroom_discover.hpp"

namespace lumor::discovery {
namespace {

// Tries classroom_discover and send_from_addresses over real UDP sockets bound to two fixed
// addresses, which the surrounding network setup has to provide; without the environment variable
// the tests are skipped. A background thread runs the io_context and a discovery delivers its
// answer through a future, while the test thread sends datagrams from source addresses it picks.
// The tests all bind the one discovery port, so they cannot run side by side.
const auto FIRST = asio::ip::make_address_v4("10.77.1.1");
const auto SECOND = asio::ip::make_address_v4("10.77.1.2");
const udp::endpoint DISCOVERY_AT_FIRST(FIRST, DISCOVERY_PORT);
const std::string VALID = R"({"app":"lumor","v":1,"name":"3.B","port":47803,"code":"R2M0-22G0"})";

class InNamespace : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("LUMOR_DISCOVERY_NETNS")) GTEST_SKIP() << "run through netns_fixture.sh";
    runner = std::thread([this] { io.run(); });
  }
  void TearDown() override {
    work.reset();
    // After a skip the thread was never started, and joining it would throw.
    if (runner.joinable()) runner.join();
  }

  std::future<fw::Result<Json>> discover(std::optional<std::uint64_t> seconds) {
    // The promise is shared with the callback because the answer can arrive after this function
    // has returned.
    auto answer = std::make_shared<std::promise<fw::Result<Json>>>();
    auto result = answer->get_future();
    classroom_discover(io, seconds, [answer](fw::Result<Json> rooms) { answer->set_value(std::move(rooms)); });
    return result;
  }

  static void send(const asio::ip::address_v4& from, const std::string& bytes) {
    asio::io_context local;
    // Binding to the given address sets the sender that discovery sees; port 0 lets the system
    // choose the source port.
    udp::socket socket(local, udp::endpoint(from, 0));
    socket.send_to(asio::buffer(bytes), DISCOVERY_AT_FIRST);
  }

  asio::io_context io;
  asio::executor_work_guard<asio::io_context::executor_type> work = asio::make_work_guard(io);
  std::thread runner;
};

TEST_F(InNamespace, DiscoveryKeepsWhatTheChecksPassAndEndsAtTheDeadline) {
  const auto started = std::chrono::steady_clock::now();
  auto rooms = discover(1);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));  // the socket is bound before discover returns
  // Filled with blanks to exactly 512 bytes, the longest datagram accepted. Trailing blanks are
  // valid JSON white space, so the content still parses.
  send(SECOND, VALID + std::string(512 - VALID.size(), ' '));
  // Cut to its first 512 bytes this would still parse as a good room, since the rest is only
  // blanks. Its length alone gives it away.
  send(FIRST, std::string(R"({"app":"lumor","v":1,"name":"long","port":47804,"code":"R2M0-22G0"})") +
                  std::string(600, ' '));  // over-long: the 513-byte buffer shows it
  // The bytes are good, but loopback is not a private sender address, so no second room appears.
  send(asio::ip::address_v4::loopback(), VALID);
  const auto answer = rooms.get();
  ASSERT_TRUE(answer.ok()) << answer.error();
  EXPECT_EQ(compact(answer.value()),
            R"([{"ip":"10.77.1.2","port":47803,"name":"3.B","teacherNick":null,"code":"R2M0-22G0"}])");
  EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::seconds(1));
}

TEST_F(InNamespace, ASecondDiscoveryOnTheMachineFailsAtTheBind) {
  auto first = discover(1);
  auto second = discover(1);
  const auto refused = second.get();
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().rfind(DISCOVER_ERROR_PREFIX, 0), 0u) << refused.error();
  EXPECT_GT(refused.error().size(), std::string(DISCOVER_ERROR_PREFIX).size()) << "the system's text follows";
  // The refused call must not disturb the one already listening, and ending with nobody heard
  // still counts as success.
  ASSERT_TRUE(first.get().ok());
  EXPECT_TRUE(discover(1).get().ok()) << "the port is free again afterwards";
}

TEST_F(InNamespace, ASendingPassBroadcastsOnceFromEachAddressThatCanBeBound) {
  udp::socket listener(io, udp::endpoint(asio::ip::address_v4::any(), DISCOVERY_PORT));
  const udp::endpoint broadcast(asio::ip::address_v4::broadcast(), DISCOVERY_PORT);
  // The middle address is not one of the two used in this setup, so its bind fails. It stands
  // between them to show that the pass goes on after a failure.
  send_from_addresses(io.get_executor(), VALID, broadcast,
                      {FIRST.to_uint(), asio::ip::make_address_v4("10.99.0.1").to_uint(), SECOND.to_uint()});
  // Local delivery is done by the time send_to returns, so everything sent is queued already.
  std::vector<std::string> senders;
  std::array<char, 600> buffer{};
  // Checking available first ends the loop on an empty queue, where receive_from would block.
  while (listener.available() > 0) {
    udp::endpoint sender;
    const auto size = listener.receive_from(asio::buffer(buffer), sender);
    EXPECT_EQ(std::string(buffer.data(), size), VALID);
    senders.push_back(sender.address().to_string());
  }
  EXPECT_EQ(senders, (std::vector<std::string>{"10.77.1.1", "10.77.1.2"}));
}

}  // namespace
}  // namespace lumor::discovery
