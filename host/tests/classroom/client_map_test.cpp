/*
 * Tests the bookkeeping of connected clients and the queues that carry texts to their writers. A
 * client is admitted first, which takes a place under the limit, and then registered with the
 * sending end of a queue. The test keeps the receiving end and drains it to see what a writer
 * would have sent. The last tests use a queue without the map.
 */
#include <gtest/gtest.h>

#include <thread>

#include "classroom/client_map.hpp"

namespace lumor::classroom {
namespace {

// Everything the writer would take from the queue until it closes.
std::vector<std::string> drain(asio::io_context& io, OutgoingReceiver& receiver) {
  std::vector<std::string> texts;
  asio::co_spawn(io, [&]() -> asio::awaitable<void> {
    while (auto text = co_await receiver.next()) texts.push_back(*text);
  }, asio::detached);
  // An io_context that has run out of work stays stopped, so a second drain on the same one would
  // do nothing without a restart.
  io.restart();
  // Ends early once the queue has closed. Callers close it first; on an open queue this waits the
  // full 2 seconds.
  io.run_for(std::chrono::seconds(2));
  return texts;
}

class Clients : public ::testing::Test {
 protected:
  // The map takes over the slot and the sender; the receiver returned here plays the writer's part
  // and has to stay alive for sends to count.
  OutgoingReceiver add(const std::string& id) {
    auto slot = clients->admit();
    EXPECT_TRUE(slot);
    auto queue = make_outgoing_queue();
    EXPECT_TRUE(clients->register_client(std::move(*slot), id, std::move(queue.sender)));
    return std::move(queue.receiver);
  }
  asio::io_context io;
  std::shared_ptr<ClientMap> clients = std::make_shared<ClientMap>();
};

TEST_F(Clients, HandshakesAndRegisteredClientsShareTheLimit) {
  std::vector<HandshakeSlot> handshaking;
  // Half of the limit is held by handshakes and half by registered clients, so the next admission
  // fails just if both kinds are counted together.
  for (std::size_t i = 0; i < MAX_CLIENTS / 2; ++i) handshaking.push_back(*clients->admit());
  std::vector<OutgoingReceiver> registered;
  for (std::size_t i = 0; i < MAX_CLIENTS / 2; ++i) registered.push_back(add("s" + std::to_string(i)));
  EXPECT_FALSE(clients->admit());

  handshaking.pop_back();  // a failed handshake gives its place back
  auto newcomer = clients->admit();
  EXPECT_TRUE(newcomer);
  EXPECT_FALSE(clients->admit());
}

TEST_F(Clients, SendCountsOnlyMatchingOpenQueues) {
  auto s1 = add("s1");
  auto s2 = add("s2");
  auto s3 = add("s3");
  s3.release();  // its writer has ended

  // Three clients are still registered but the writer of "s3" is gone, so 2 are counted. No id
  // means everyone, while an empty id is a name that nobody has.
  EXPECT_EQ(send_to_clients(*clients, std::nullopt, "all"), 2u);
  EXPECT_EQ(send_to_clients(*clients, std::string("s2"), "two"), 1u);
  EXPECT_EQ(send_to_clients(*clients, std::string("s3"), "gone"), 0u);
  EXPECT_EQ(send_to_clients(*clients, std::string("s4"), "nobody"), 0u);
  EXPECT_EQ(send_to_clients(*clients, std::string(""), "nobody"), 0u);

  clients->unregister_client("s1");
  // Closing a queue does not throw away what it already holds: "all" still arrives after the
  // client was removed.
  EXPECT_EQ(drain(io, s1), std::vector<std::string>{"all"});
  clients->close();
  EXPECT_EQ(drain(io, s2), (std::vector<std::string>{"all", "two"}));
}

TEST_F(Clients, StoppedMapRefusesNewcomersAndLateHandshakes) {
  // The slot is taken before the map closes, like a handshake under way during a stop. Holding a
  // slot must not be enough to register afterwards.
  auto slot = clients->admit();
  ASSERT_TRUE(slot);
  clients->close();
  EXPECT_FALSE(clients->admit());
  auto queue = make_outgoing_queue();
  EXPECT_FALSE(clients->register_client(std::move(*slot), "s1", std::move(queue.sender)));
  EXPECT_EQ(clients->registered(), 0u);
  EXPECT_TRUE(drain(io, queue.receiver).empty());
}

TEST_F(Clients, RegisteringAnIdAgainClosesTheReplacedQueue) {
  auto first = add("s1");
  auto second = add("s1");
  EXPECT_EQ(clients->registered(), 1u);
  EXPECT_EQ(send_to_clients(*clients, std::nullopt, "x"), 1u);
  // The drain returns no texts because "x" went to the second queue and the first was closed on
  // replacement.
  EXPECT_TRUE(drain(io, first).empty());
}

TEST(OutgoingQueue, AbortEndsTheWriterBeforeQueuedTexts) {
  asio::io_context io;
  auto queue = make_outgoing_queue();
  {
    WriterWakeups wakeups;
    EXPECT_TRUE(queue.sender.push("a", wakeups));
  }
  // Unlike closing, aborting drops what is queued: "a" was accepted but is never handed out.
  queue.writer.abort();
  EXPECT_TRUE(drain(io, queue.receiver).empty());
  EXPECT_TRUE(queue.receiver.aborted());
}

TEST(OutgoingQueue, WakesAWaitingWriterFromAnotherThread) {
  asio::io_context io;
  auto strand = asio::make_strand(io);
  auto queue = make_outgoing_queue();
  std::vector<std::string> taken;
  asio::co_spawn(strand, [&]() -> asio::awaitable<void> {
    while (auto text = co_await queue.receiver.next()) taken.push_back(*text);
  }, asio::detached);
  std::thread writer([&] { io.run(); });

  std::vector<std::string> sent;
  for (int i = 0; i < 2000; ++i) {
    sent.push_back(std::to_string(i));
    WriterWakeups wakeups;
    EXPECT_TRUE(queue.sender.push(sent.back(), wakeups));
    // The pause every 100 texts lets the writer catch up and wait again, so the test covers both
    // waking it and adding to a busy queue.
    if (i % 100 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  { auto closing = std::move(queue.sender); }
  writer.join();  // returns once the writer has seen the queue close
  // Equality checks that none of the 2000 texts is lost, doubled or out of order. Reading `taken`
  // needs no lock once the thread has been joined.
  EXPECT_EQ(taken, sent);
}

}  // namespace
}  // namespace lumor::classroom
