// The room driven by real WebSocket clients on 127.0.0.1.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "classroom/client_connection.hpp"
#include "room_harness.hpp"

namespace lumor::classroom {
namespace {

using namespace testing;

// Fixture that gives a test its own event log, runtime and host; the room itself opens only when a
// test starts one. The leading :: matters because plain testing names lumor::classroom::testing
// here.
class Room : public ::testing::Test {
 protected:
  // This body runs before any member is destroyed, so the room is told to stop while runtime and
  // log still exist. Tests that stopped the room themselves simply stop it a second time.
  ~Room() override { (void)classroom_stop(host); }

  // Returns the port the room listens on, or 0 after recording a failure. EXPECT is used because
  // ASSERT returns without a value and so cannot stand in a function that returns one.
  std::uint16_t start() {
    auto address = classroom_start(host, runtime.io(), log.sink());
    EXPECT_TRUE(address.ok()) << address.error();
    return address.ok() ? address.value()["port"].get<std::uint16_t>() : 0;
  }
  // Waits for the join event before returning, so clients opened one after another get their
  // numbers in that order. The wait searches the whole log: if an equal join was recorded earlier
  // it succeeds at once, so a test that reuses an id after a restart must count joins instead.
  std::unique_ptr<TestClient> joined(std::uint16_t port, const std::string& id) {
    auto client = TestClient::connect(port);
    EXPECT_TRUE(client);
    EXPECT_TRUE(log.wait_for(testing::join(id))) << id;
    return client;
  }
  // Like joined(), but leaves the test with a bare socket, so it can send hand-made frames or stop
  // reading altogether.
  tcp::socket raw_joined(asio::io_context& io, std::uint16_t port, const std::string& id) {
    auto socket = raw_pupil(io, port);
    EXPECT_TRUE(log.wait_for(testing::join(id))) << id;
    return socket;
  }
  // Without an id the text goes to the whole room, with one to that pupil; the result is the
  // number of recipients.
  std::size_t send(std::optional<std::string> to, const std::string& data) {
    return classroom_send(host, to, data).get<std::size_t>();
  }

  // Members are destroyed in reverse order: first host, then runtime, and log last, so the log
  // outlives whatever reports into it.
  EventLog log;
  Runtime runtime;
  ClassroomHost host;
};

TEST_F(Room, AnyPathAndOriginJoinAndClosingLeaves) {
  const auto port = start();
  auto client = TestClient::connect(port, {.target = "/some/where?x=1", .origin = "http://elsewhere.example"});
  ASSERT_TRUE(client);
  ASSERT_TRUE(log.wait_for(join("s1")));
  EXPECT_EQ(send(std::nullopt, "hi"), 1u);
  EXPECT_EQ(client->read().text, "hi");

  // A default error_code converts to false, so this expects the closing handshake to succeed.
  EXPECT_FALSE(client->close());
  ASSERT_TRUE(log.wait_for(leave("s1")));
  // Comparing the whole log also rules out duplicate or extra events, which waiting for single
  // events would miss.
  EXPECT_EQ(log.events(), (std::vector<Json>{join("s1"), leave("s1")}));
  EXPECT_EQ(send(std::nullopt, "hi"), 0u);
}

// Covers the empty text, JSON escapes, line breaks, multi-byte letters and a text of exactly the
// permitted size, the counterpart of the oversized test below.
TEST_F(Room, TextsArriveUnchangedAsMessages) {
  const auto port = start();
  auto client = joined(port, "s1");
  const std::vector<std::string> texts = {
      "",
      R"({"type":"hello","nick":"a \"b\" \\ c"})",
      "line one\nline two\r\n\ttab",
      "Čučoriedka ťava ôsmy 🦊",
      std::string(MAX_INCOMING_MESSAGE, 'x'),
  };
  for (const auto& text : texts) ASSERT_FALSE(client->send_text(text));
  // Waiting for the last text is enough, as one connection's messages are expected in sending
  // order; the comparison below then checks the earlier ones.
  ASSERT_TRUE(log.wait_for(message("s1", texts.back())));

  std::vector<Json> expected{join("s1")};
  for (const auto& text : texts) expected.push_back(message("s1", text));
  EXPECT_EQ(log.events(), expected);
}

TEST_F(Room, OversizedMessageEndsTheConnectionWithoutMessage) {
  const auto port = start();
  const std::string too_big(MAX_INCOMING_MESSAGE + 1, 'y');
  struct Case {
    const char* name;
    std::size_t fragment;  // 0: one frame
  };
  // One byte over the limit is sent whole and in pieces, so the limit has to hold for the sum of
  // the fragments too. The result of sending is ignored because the host may cut the connection
  // while the client is still writing.
  const Case cases[] = {{"one frame", 0}, {"fragments", 4096}, {"tiny fragments", 1000}};
  int n = 0;
  for (const auto& c : cases) {
    // A case ends its connection, so the next one needs a new client and expects the next number:
    // s1, s2, s3.
    const auto id = "s" + std::to_string(++n);
    auto client = joined(port, id);
    (void)(c.fragment ? client->send_text_in_fragments(too_big, c.fragment) : client->send_text(too_big));
    EXPECT_TRUE(client->read().ec) << c.name;  // a close frame (1009) or a cut connection
    EXPECT_TRUE(log.wait_for(leave(id))) << c.name;
    EXPECT_EQ(log.events_of(id), (std::vector<Json>{join(id), leave(id)})) << c.name;
  }
}

TEST_F(Room, FailingEmissionKeepsTheConnection) {
  // The sink throws before it records, so "boom" never reaches the log. A payload without "data"
  // yields the default "" and is recorded normally.
  auto address = classroom_start(host, runtime.io(), [this](std::string_view, Json payload) {
    if (payload.value("data", "") == "boom") throw std::runtime_error("page gone");
    log.record(std::move(payload));
  });
  ASSERT_TRUE(address.ok());
  auto pupil = TestClient::connect(address.value()["port"].get<std::uint16_t>());
  ASSERT_TRUE(pupil);
  ASSERT_FALSE(pupil->send_text("boom"));
  ASSERT_FALSE(pupil->send_text("after"));
  ASSERT_TRUE(log.wait_for(message("s1", "after")));
  // "after" came over the same connection, and no leave was recorded, so the exception cost one
  // event and nothing more.
  EXPECT_EQ(log.events(), (std::vector<Json>{join("s1"), message("s1", "after")}));
}

TEST_F(Room, SendCountsRecipients) {
  // Sending before a room was started is allowed and reaches nobody.
  EXPECT_EQ(send(std::nullopt, "nobody"), 0u);
  const auto port = start();
  auto s1 = joined(port, "s1");
  auto s2 = joined(port, "s2");
  auto s3 = joined(port, "s3");

  EXPECT_EQ(send(std::nullopt, "all"), 3u);
  EXPECT_EQ(send("s2", "two"), 1u);
  EXPECT_EQ(send("s9", "nobody"), 0u);
  // An empty id is an id that matches no pupil, not a broadcast; only nullopt addresses the whole
  // room. The next line shows that ids are case-sensitive.
  EXPECT_EQ(send("", "nobody"), 0u);
  EXPECT_EQ(send("S2", "nobody"), 0u);

  EXPECT_EQ(s1->read().text, "all");
  // s2 was sent both texts and must read them in sending order; had "two" gone to the others as
  // well, the counts above would differ.
  EXPECT_EQ(s2->read().text, "all");
  EXPECT_EQ(s2->read().text, "two");
  EXPECT_EQ(s3->read().text, "all");
}

// Nothing is read until after the stop, so the texts have to survive it: s1 must still get a and
// b, s2 a, b and c, and only then the close.
TEST_F(Room, StopDeliversQueuedTextsThenCloseWithoutStatusThenLeave) {
  const auto port = start();
  auto s1 = joined(port, "s1");
  auto s2 = joined(port, "s2");
  EXPECT_EQ(send(std::nullopt, "a"), 2u);
  EXPECT_EQ(send(std::nullopt, "b"), 2u);
  EXPECT_EQ(send("s2", "c"), 1u);
  EXPECT_TRUE(classroom_stop(host).is_null());
  EXPECT_TRUE(classroom_stop(host).is_null());
  // The room counts no recipients as soon as stop has returned, although its connections are still
  // delivering their texts and closing.
  EXPECT_EQ(send(std::nullopt, "late"), 0u);

  for (auto* client : {s1.get(), s2.get()}) {
    std::vector<std::string> texts;
    TestClient::Received received;
    while (!(received = client->read()).ec) texts.push_back(received.text);
    // The error closed means a proper closing handshake; a cut connection would show another
    // error. The code none says that the close frame carried no status.
    EXPECT_EQ(received.ec, websocket::error::closed);
    EXPECT_EQ(client->close_reason().code, websocket::close_code::none);
    EXPECT_EQ(texts, (client == s1.get() ? std::vector<std::string>{"a", "b"} : std::vector<std::string>{"a", "b", "c"}));
  }
  EXPECT_TRUE(log.wait_for(leave("s1")));
  EXPECT_TRUE(log.wait_for(leave("s2")));

  // The accept loop closes the listener soon after.
  asio::io_context io;
  bool refused = false;
  // Stop does not wait for the listener to close, so connecting is retried up to 100 times with 20
  // ms pauses, about two seconds. Only connection_refused proves that the port is closed.
  for (int i = 0; i < 100 && !refused; ++i) {
    error_code ec;
    auto socket = raw_connect(io, port, ec);
    refused = ec == asio::error::connection_refused;
    if (!refused) std::this_thread::sleep_for(20ms);
  }
  EXPECT_TRUE(refused);
}

// Fills the room with s1 to s60; the fixed id s61 below relies on MAX_CLIENTS being 60.
TEST_F(Room, SixtyFirstConnectionIsClosedBeforeHandshakeAndSpendsNoNumber) {
  const auto port = start();
  std::vector<std::unique_ptr<TestClient>> pupils;
  for (std::size_t i = 1; i <= MAX_CLIENTS; ++i) pupils.push_back(joined(port, "s" + std::to_string(i)));

  asio::io_context io;
  error_code ec;
  auto refused = raw_connect(io, port, ec);
  ASSERT_FALSE(ec);
  asio::write(refused, asio::buffer(UPGRADE_REQUEST), ec);
  // An empty string means the host ended the connection without sending a byte; a time-out would
  // give nullopt and fail the comparison.
  EXPECT_EQ(read_until_closed(refused), "");
  EXPECT_EQ(TestClient::connect(port), nullptr);

  EXPECT_FALSE(pupils[0]->close());
  // The place must be free before the next client tries it, or that client could be turned away
  // like the two before.
  ASSERT_TRUE(log.wait_for(leave("s1")));
  // Two connections were refused in between, yet the next number is 61, so neither spent one. With
  // s1 gone, 59 pupils and the new one make 60 again.
  auto next = joined(port, "s61");
  EXPECT_EQ(send(std::nullopt, "x"), MAX_CLIENTS);
}

TEST_F(Room, EveryPupilOfAFullRoomGetsEveryTextInOrder) {
  const auto port = start();
  std::vector<std::unique_ptr<TestClient>> pupils;
  for (std::size_t i = 1; i <= MAX_CLIENTS; ++i) pupils.push_back(joined(port, "s" + std::to_string(i)));
  const std::vector<std::string> texts = {"first", "second", "third"};
  for (const auto& text : texts) EXPECT_EQ(send(std::nullopt, text), MAX_CLIENTS);
  for (std::size_t i = 0; i < pupils.size(); ++i) {
    for (const auto& text : texts) EXPECT_EQ(pupils[i]->read().text, text) << "s" << i + 1;
  }
}

TEST_F(Room, TextsLargerThanTheSocketBuffersArriveWholeAndInOrder) {
  const auto port = start();
  auto pupil = joined(port, "s1");
  // Builds 8 MiB of repeating letters. Neither 26 nor 23 divides a power of two, so a lost or
  // repeated block of such a size shifts the letters and shows up in the comparison.
  const auto pattern = [](char first, int period) {
    std::string text(8 << 20, '\0');
    for (std::size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>(first + i % period);
    return text;
  };
  const std::vector<std::string> texts = {pattern('a', 26), "between", pattern('A', 23)};
  for (const auto& text : texts) EXPECT_EQ(send("s1", text), 1u);
  std::this_thread::sleep_for(100ms);  // the pupil reads late: the room's writes must wait for it
  for (const auto& text : texts) {
    const auto received = pupil->read();
    ASSERT_FALSE(received.ec);
    // Compared inside EXPECT_TRUE so that a mismatch prints the size instead of megabytes of text.
    EXPECT_TRUE(received.text == text) << received.text.size() << " bytes";
  }
}

TEST_F(Room, SilentHandshakesHoldPlacesOnlyUntilTheDeadline) {
  const auto port = start();
  asio::io_context io;
  std::vector<tcp::socket> silent;
  // Plain TCP connections that never send a request still take up places, enough here to fill the
  // room.
  for (std::size_t i = 0; i < MAX_CLIENTS; ++i) {
    error_code ec;
    silent.push_back(raw_connect(io, port, ec));
    ASSERT_FALSE(ec);
  }
  // Give the accept loop time to admit all of them.
  std::this_thread::sleep_for(300ms);
  EXPECT_EQ(TestClient::connect(port), nullptr);
  // The first socket connected is the first whose deadline should pass. It must be closed without
  // an answer, within three seconds of slack.
  EXPECT_EQ(read_until_closed(silent.front(), HANDSHAKE_DEADLINE + 3s), "");
  // The 60 silent connections spent s1 to s60 and the refused client none, so this pupil is s61.
  // The log then shows that the silent ones neither joined nor left.
  auto pupil = joined(port, "s61");
  EXPECT_EQ(log.events(), std::vector<Json>{join("s61")});
}

TEST_F(Room, PeerThatNeverAnswersAFailedConnectionStillLeaves) {
  const auto port = start();
  asio::io_context io;
  error_code ec;
  auto silent = raw_connect(io, port, ec);
  asio::write(silent, asio::buffer(UPGRADE_REQUEST), ec);
  ASSERT_TRUE(log.wait_for(join("s1")));
  // An unmasked frame fails the connection; the peer then neither reads nor closes.
  const std::string unmasked("\x81\x02hi", 4);
  asio::write(silent, asio::buffer(unmasked), ec);
  // The leave must come although the peer does nothing more, so the wait is tied to the host's own
  // deadline rather than to an answer.
  EXPECT_TRUE(log.wait_for(leave("s1"), IDLE_DEADLINE / 2 + 3s));
}

TEST_F(Room, TextsUntilThePupilsCloseAnswerAreStillMessagesAndTheStopIsBounded) {
  const auto port = start();
  asio::io_context io;
  auto answering = raw_joined(io, port, "s1");
  auto silent = raw_joined(io, port, "s2");

  (void)classroom_stop(host);
  // The length is given because the text contains a zero byte, at which a plain literal would end
  // after one byte.
  const std::string close_without_status("\x88\x00", 2);
  EXPECT_EQ(read_exactly(answering, 2), close_without_status);
  EXPECT_EQ(read_exactly(silent, 2), close_without_status);
  error_code ec;
  // The text and the close answer go out in one write, after the host's close frame was read. The
  // text must still become a message, followed by the leave.
  asio::write(answering, asio::buffer(masked_frame(0x81, R"({"type":"finished"})") + masked_frame(0x88, "")), ec);
  // This pupil sends a text but no close frame, so only the deadline can end its connection.
  asio::write(silent, asio::buffer(masked_frame(0x81, "still here")), ec);

  ASSERT_TRUE(log.wait_for(leave("s1")));
  EXPECT_EQ(log.events_of("s1"), (std::vector<Json>{join("s1"), message("s1", R"({"type":"finished"})"), leave("s1")}));
  EXPECT_EQ(read_until_closed(answering), "");
  // A pupil that never answers the close is let go after the closing deadline.
  ASSERT_TRUE(log.wait_for(leave("s2"), HANDSHAKE_DEADLINE + 3s));
  EXPECT_EQ(log.events_of("s2"), (std::vector<Json>{join("s2"), message("s2", "still here"), leave("s2")}));
}

TEST_F(Room, StopIsBoundedForAPupilThatTalksButReadsNothing) {
  const auto port = start();
  asio::io_context io;
  auto pupil = raw_joined(io, port, "s1");
  // A 32 MiB text that the pupil never reads keeps the host's write pending, so the close frame
  // queued behind it cannot get out.
  EXPECT_EQ(send("s1", std::string(32 << 20, 'x')), 1u);
  std::this_thread::sleep_for(200ms);
  (void)classroom_stop(host);

  const auto deadline = std::chrono::steady_clock::now() + HANDSHAKE_DEADLINE + 3s;
  bool left = false;
  error_code ec;
  // The pupil goes on talking about once a second, so incoming texts must not prolong the closing.
  // The wait also runs after a failed write, so a leave that follows the cut within a second still
  // counts.
  while (!left && !ec && std::chrono::steady_clock::now() < deadline) {
    asio::write(pupil, asio::buffer(masked_frame(0x81, R"({"t":"ping"})")), ec);
    left = log.wait_for(leave("s1"), 1s);
  }
  EXPECT_TRUE(left);
}

TEST_F(Room, PupilsCloseFrameLeavesAtOnce) {
  const auto port = start();
  asio::io_context io;
  // Status 1000 in network byte order: 0x03 * 256 + 0xe8 = 768 + 232.
  const std::string normal_closure("\x03\xe8", 2);
  struct Case {
    const char* name;
    bool host_stuck_sending;  // the pupil reads nothing of a large text on its way
  };
  const Case cases[] = {{"idle host", false}, {"host stuck sending", true}};
  int n = 0;
  for (const auto& c : cases) {
    const auto id = "s" + std::to_string(++n);
    auto pupil = raw_joined(io, port, id);
    if (c.host_stuck_sending) {
      EXPECT_EQ(send(id, std::string(32 << 20, 'x')), 1u);
      std::this_thread::sleep_for(200ms);
    }
    error_code ec;
    asio::write(pupil, asio::buffer(masked_frame(0x88, normal_closure)), ec);
    EXPECT_TRUE(log.wait_for(leave(id))) << c.name;
    EXPECT_EQ(send(id, "late"), 0u) << c.name;
    // The echo can be read only from the idle host; in the other case the unread large text lies
    // ahead of it. The four bytes are 0x88, the length 2 and the status.
    if (!c.host_stuck_sending) {
      EXPECT_EQ(read_exactly(pupil, 4), "\x88\x02" + normal_closure) << "the status code echoed";
      EXPECT_EQ(read_until_closed(pupil), "");
    }
  }
}

TEST_F(Room, RequestsThatCannotUpgradeAreAnsweredAndLeaveNoTrace) {
  const auto port = start();
  struct Case {
    const char* name;
    std::string request;
    const char* status_line;
  };
  // The Cookie value alone is as long as the header limit, so the request exceeds it together with
  // its other bytes.
  const Case cases[] = {
      {"no upgrade headers", "GET / HTTP/1.1\r\nHost: x\r\n\r\n", "HTTP/1.1 400 "},
      {"not HTTP", "hello there\r\n\r\n", "HTTP/1.1 400 "},
      {"headers over the limit",
       "GET / HTTP/1.1\r\nHost: x\r\nCookie: " + std::string(HANDSHAKE_HEADER_LIMIT, 'c') + "\r\n\r\n",
       "HTTP/1.1 431 "},
  };
  asio::io_context io;
  for (const auto& c : cases) {
    error_code ec;
    auto socket = raw_connect(io, port, ec);
    asio::write(socket, asio::buffer(c.request), ec);
    const auto answer = read_until_closed(socket);
    ASSERT_TRUE(answer) << c.name;
    // rfind from position 0 can match only at the start, which makes this a prefix test.
    EXPECT_EQ(answer->rfind(c.status_line, 0), 0u) << c.name << ": " << *answer;
  }
  EXPECT_TRUE(log.events().empty());
  // The three failed requests spent s1 to s3 without leaving an event, so the first real pupil is
  // s4.
  auto pupil = joined(port, "s4");
}

TEST_F(Room, SilentPupilIsPingedThenCutWhileOneThatAnswersStays) {
  const auto port = start();
  asio::io_context io;
  auto vanished = raw_joined(io, port, "s1");
  auto answering = raw_joined(io, port, "s2");

  const std::string empty_ping("\x89\x00", 2);
  // The ping is due after half the idle deadline without a sign of life; three seconds are slack.
  EXPECT_EQ(read_exactly(answering, 2, IDLE_DEADLINE / 2 + 3s), empty_ping);
  error_code ec;
  // 0x8A is a pong. It keeps s2 in the room, while s1 gets the same ping, does not answer and has
  // to leave.
  asio::write(answering, asio::buffer(masked_frame(0x8A, "")), ec);
  EXPECT_EQ(read_exactly(vanished, 2, 3s), empty_ping);
  ASSERT_TRUE(log.wait_for(leave("s1"), IDLE_DEADLINE / 2 + 3s));
  EXPECT_EQ(log.events_of("s2"), std::vector<Json>{join("s2")});
}

TEST_F(Room, TextSentRightBehindTheUpgradeRequestArrives) {
  const auto port = start();
  asio::io_context io;
  error_code ec;
  auto eager = raw_connect(io, port, ec);
  // Request and first frame travel in one write, so the host may read frame bytes together with
  // the headers and must not drop them when the handshake ends.
  asio::write(eager, asio::buffer(UPGRADE_REQUEST + masked_frame(0x81, R"({"type":"hello"})")), ec);
  EXPECT_TRUE(log.wait_for(message("s1", R"({"type":"hello"})")));
}

TEST_F(Room, HandshakeFinishingAfterStopIsClosedSilently) {
  const auto port = start();
  asio::io_context io;
  error_code ec;
  auto late = raw_connect(io, port, ec);
  ASSERT_FALSE(ec);
  // Gives the room time to accept the connection, so that the stop meets a handshake in progress
  // and not a closed listener.
  std::this_thread::sleep_for(200ms);
  (void)classroom_stop(host);
  asio::write(late, asio::buffer(UPGRADE_REQUEST), ec);
  // The upgrade answer, then at once a close frame without status.
  std::string received;
  asio::read_until(late, asio::dynamic_buffer(received), "\r\n\r\n", ec);
  EXPECT_EQ(received.rfind("HTTP/1.1 101", 0), 0u);
  const auto head = received.find("\r\n\r\n") + 4;
  // read_until may already have taken bytes beyond the blank line, so only what is missing of the
  // two-byte close frame is read; with one byte there, one more.
  if (received.size() < head + 2) asio::read(late, asio::dynamic_buffer(received), asio::transfer_exactly(head + 2 - received.size()), ec);
  EXPECT_EQ(received.substr(head), std::string("\x88\x00", 2));
  const std::string masked_close("\x88\x80\0\0\0\0", 6);
  asio::write(late, asio::buffer(masked_close), ec);
  EXPECT_EQ(read_until_closed(late), "");
  EXPECT_TRUE(log.events().empty());
}

TEST_F(Room, IdsFollowAcceptOrderAndAFailedHandshakeSpendsItsNumber) {
  const auto port = start();
  asio::io_context io;
  error_code ec;
  auto first = raw_connect(io, port, ec);
  // The pauses keep the accept order the same as the connect order, which decides the numbers.
  std::this_thread::sleep_for(100ms);
  auto second = raw_connect(io, port, ec);
  std::this_thread::sleep_for(100ms);
  auto failing = raw_connect(io, port, ec);
  ASSERT_FALSE(ec);
  asio::write(failing, asio::buffer(std::string("GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n")), ec);
  EXPECT_TRUE(read_until_closed(failing));

  // The second connection finishes its handshake first, so s2 joins before s1: the number is given
  // on accepting, the event comes after the handshake. The failed third one used up s3.
  asio::write(second, asio::buffer(UPGRADE_REQUEST), ec);
  ASSERT_TRUE(log.wait_for(join("s2")));
  asio::write(first, asio::buffer(UPGRADE_REQUEST), ec);
  ASSERT_TRUE(log.wait_for(join("s1")));
  auto next = joined(port, "s4");
  EXPECT_EQ(log.events(), (std::vector<Json>{join("s2"), join("s1"), join("s4")}));
}

TEST_F(Room, SecondStartAnswersTheRunningRoom) {
  auto first = classroom_start(host, runtime.io(), log.sink());
  ASSERT_TRUE(first.ok());
  auto pupil = joined(first.value()["port"], "s1");
  auto second = classroom_start(host, runtime.io(), log.sink());
  ASSERT_TRUE(second.ok());
  EXPECT_EQ(second.value(), first.value());
  EXPECT_EQ(second.value().begin().key(), "ip");
  // The number s2 shows that the second start left the running room and its count untouched.
  auto next = joined(first.value()["port"], "s2");
}

TEST_F(Room, StartAfterStopNumbersFromOneAgain) {
  auto old_pupil = joined(start(), "s1");
  (void)classroom_stop(host);
  EXPECT_EQ(old_pupil->read().ec, websocket::error::closed);
  ASSERT_TRUE(log.wait_for(leave("s1")));
  // Connects directly, because joined() would be satisfied by the s1 of the first room; the count
  // of two below proves the new join.
  auto pupil = TestClient::connect(start());
  ASSERT_TRUE(pupil);
  EXPECT_TRUE(log.wait_until([](auto& events) { return std::count(events.begin(), events.end(), join("s1")) == 2; }));
}

TEST_F(Room, RacingStoreStopsTheRoomStoredBefore) {
  // start_room opens a room without storing it in the host, which lets the test set up what two
  // simultaneous starts would produce: two open rooms for one host.
  auto earlier = start_room(runtime.io(), log.sink());
  auto later = start_room(runtime.io(), log.sink());
  ASSERT_TRUE(earlier.ok() && later.ok());
  const auto earlier_port = earlier.value().port;
  const auto later_port = later.value().port;
  ASSERT_NE(earlier_port, later_port);
  store_room(host, std::move(earlier).value());
  auto stale = joined(earlier_port, "s1");

  // Storing the later room must stop the earlier one, or its pupils would stay connected to a room
  // the host can no longer reach.
  store_room(host, std::move(later).value());
  EXPECT_EQ(stale->read().ec, websocket::error::closed);
  auto pupil = TestClient::connect(later_port);
  ASSERT_TRUE(pupil);
  EXPECT_TRUE(log.wait_until([](auto& events) { return std::count(events.begin(), events.end(), join("s1")) == 2; }));
  EXPECT_EQ(send(std::nullopt, "x"), 1u);
  EXPECT_EQ(pupil->read().text, "x");
}

// Occupies room ports with listeners of its own, so that starting a room meets ports already in
// use.
class TakenPorts : public Room {
 protected:
  void take(std::uint16_t first, std::uint16_t last) {
    // The counter is wider than a port: a 16-bit one would wrap from 65535 to 0 and never end the
    // loop if last were 65535.
    for (unsigned port = first; port <= last; ++port) take(static_cast<std::uint16_t>(port));
  }
  // The previous test's process may still be giving its ports back (wine releases them late).
  void take(std::uint16_t port) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    for (;;) {
      // A fresh acceptor per attempt; a failed one closes at the end of the pass. After the first
      // error the remaining steps are skipped, so error keeps the cause.
      tcp::acceptor blocker(blocker_io);
      error_code error;
      blocker.open(tcp::v4(), error);
      if (!error) blocker.set_option(asio::socket_base::reuse_address(true), error);  // earlier tests' TIME_WAIT
      if (!error) blocker.bind(tcp::endpoint(asio::ip::address_v4::any(), port), error);
      if (!error) blocker.listen(asio::socket_base::max_listen_connections, error);
      if (!error) {
        blockers.push_back(std::move(blocker));
        return;
      }
      if (std::chrono::steady_clock::now() > deadline) throw boost::system::system_error(error, "bind");
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }
  asio::io_context blocker_io;
  // Keeps the ports taken until it is cleared or destroyed. Declared after blocker_io so that the
  // acceptors go before the io_context they use.
  std::vector<tcp::acceptor> blockers;
};

TEST_F(TakenPorts, RoomOpensOnTheNextFreePort) {
  take(ROOM_PORT_FIRST, ROOM_PORT_FIRST);
  EXPECT_EQ(start(), ROOM_PORT_FIRST + 1);
}

TEST_F(TakenPorts, AllTakenReportsTheLastFailure) {
  take(ROOM_PORT_FIRST, ROOM_PORT_LAST);
  auto address = classroom_start(host, runtime.io(), log.sink());
  ASSERT_FALSE(address.ok());
  EXPECT_EQ(address.error(), std::string(START_ERROR_PREFIX) + error_code(asio::error::address_in_use).message());
  EXPECT_EQ(send(std::nullopt, "x"), 0u);
  // Destroying the acceptors frees the ports. The failed start must have left nothing behind, so
  // the next one opens on the first port.
  blockers.clear();
  EXPECT_EQ(start(), ROOM_PORT_FIRST);
}

// Run by its own test entry inside `unshare --net` with only loopback up.
TEST_F(Room, NamespaceWithoutDefaultRouteHasNoIp) {
  if (!std::getenv("LUMOR_IN_EMPTY_NETNS")) GTEST_SKIP() << "needs a network namespace without a default route";
  auto address = classroom_start(host, runtime.io(), log.sink());
  ASSERT_TRUE(address.ok()) << address.error();
  // Without a route there is no address to show, but the room must still open and serve clients on
  // loopback.
  EXPECT_TRUE(address.value()["ip"].is_null());
  auto pupil = joined(address.value()["port"], "s1");
}

}  // namespace
}  // namespace lumor::classroom
