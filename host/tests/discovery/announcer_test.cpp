// The announcer's slot and schedule, on a clock the test moves and with sending passes recorded.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <set>
#include <chrono>
#include <string>
#include <vector>

#include "classroom/classroom_host.hpp"
#include "discovery/announce_loop.hpp"
#include "discovery/announcement.hpp"
#include "discovery/classroom_announce.hpp"

namespace lumor::discovery {
namespace {

using std::chrono::milliseconds;

// Runs the announce loop on a clock that moves only when a test sets it, and records sending
// passes instead of sending. The fixture hands announce_room a starter that spawns announce_loop
// with TestTimer on the test's io_context and a SendPass that notes the time and the bytes. Tests
// move the clock through run_until or jump_to, which call settle to fire due timers and run
// handlers until nothing is left to do. The clock is one static value shared by the tests, so
// SetUp puts it back to zero.
struct TestClock {
  using duration = milliseconds;
  using rep = duration::rep;
  using period = duration::period;
  using time_point = std::chrono::time_point<TestClock>;
  static constexpr bool is_steady = true;
  static time_point now() { return time_point(duration(now_ms.load())); }
  static inline std::atomic<rep> now_ms{0};
};

// A timer on the test clock that the test fires itself, so no real time passes and no reactor's
// timer handling is involved.
class TestTimer {
 public:
  using clock_type = TestClock;
  using duration = TestClock::duration;
  using time_point = TestClock::time_point;

  // The loop makes its timer itself and the test never holds it, so the static set is how fire_due
  // finds it. The destructor takes the pointer out again, which keeps the set free of dead timers.
  explicit TestTimer(const asio::any_io_executor& executor) : executor_(executor) { all().insert(this); }
  ~TestTimer() { all().erase(this); }

  // Only stores the time. A wait that is already pending stays pending and is judged by the new
  // expiry.
  void expires_at(time_point expiry) { expiry_ = expiry; }
  void cancel() { complete(asio::error::operation_aborted); }

  template <class Token>
  auto async_wait(Token&& token) {
    return asio::async_initiate<Token, void(boost::system::error_code)>(
        [this](auto handler) {
          // std::function needs a copyable callable, while a completion handler may be move-only,
          // so the handler lives behind a shared pointer.
          auto shared = std::make_shared<decltype(handler)>(std::move(handler));
          pending_ = [shared](boost::system::error_code ec) { (*shared)(ec); };
          // An expiry that has already passed completes at once, but through a post, so the
          // handler does not run inside async_wait.
          if (expiry_ <= clock_type::now()) complete({});
        },
        token);
  }

  // Completes every wait that is due at the test clock's time; how many.
  static int fire_due() {
    // Completing a timer only posts its handler. No handler can therefore create or destroy a
    // timer, and so change the set, during this walk.
    int fired = 0;
    for (auto* timer : all()) {
      if (timer->pending_ && timer->expiry_ <= clock_type::now()) {
        timer->complete({});
        ++fired;
      }
    }
    return fired;
  }

 private:
  // Taking the handler out of pending_ makes a wait complete at most once. A cancel after the wait
  // has fired finds nothing, and the posted handler keeps its success code.
  void complete(boost::system::error_code ec) {
    if (!pending_) return;
    asio::post(executor_, [handler = std::exchange(pending_, nullptr), ec] { handler(ec); });
  }
  static std::set<TestTimer*>& all() {
    static std::set<TestTimer*> timers;
    return timers;
  }

  asio::any_io_executor executor_;
  time_point expiry_{};
  std::function<void(boost::system::error_code)> pending_;
};

struct Pass {
  long long at_ms;
  std::string bytes;
  bool operator==(const Pass&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so a failed comparison prints times and
// datagrams rather than the raw bytes of the struct.
void PrintTo(const Pass& pass, std::ostream* out) { *out << pass.at_ms << "ms " << pass.bytes; }

class Announcing : public ::testing::Test {
 protected:
  void SetUp() override {
    TestClock::now_ms = 0;
    add_room(47805);
  }

  // Every loop has to end while the io_context lives: a waiting loop and its timer hold each other.
  void TearDown() override {
    // Firing the stop only asks a loop to end; settle then runs the handlers that let it finish,
    // so the counts can be compared.
    classroom::classroom_stop(host);
    settle();
    EXPECT_EQ(loops_ended, loops_started);
  }

  // The room's stop receiver is dropped, as nothing here waits on it. emplace replaces a room that
  // is already there, which is how a test moves to another port.
  void add_room(std::uint16_t port) {
    auto [stop, receiver] = classroom::make_stop_signal();
    host.room.emplace(std::move(stop), std::make_shared<classroom::ClientMap>(), port);
  }

  fw::Result<Json> announce(const std::string& name, std::string code = "R2M0-22G5") {
    return announce_room(host, AnnounceInfo{name, std::nullopt, std::move(code)}, start);
  }

  // Moves the clock in steps of whole 100 ms so every due tick is seen at its own time.
  void run_until(long long ms) {
    // Settling comes before the time check, so even run_until(0) lets a loop that has just been
    // started make its first pass.
    while (true) {
      settle();
      if (TestClock::now_ms >= ms) return;
      // Goes to the next multiple of 100, capped at the target: from 1300 to 1400, from 1999 to
      // 2000. With a target of 1999 the last step from 1900 ends at 1999, short of the tick.
      TestClock::now_ms = std::min<long long>(ms, (TestClock::now_ms / 100 + 1) * 100);
    }
  }

  void jump_to(long long ms) {
    TestClock::now_ms = ms;
    settle();
  }

  void settle() {
    // A handler may arm a new wait that is already due, and a fired timer posts a new handler, so
    // both are repeated until one round does nothing.
    while (TestTimer::fire_due() + io.poll() > 0) {
    }
  }

  static std::string datagram(const std::string& name) {
    return R"({"app":"lumor","v":1,"name":")" + name + R"(","port":47805,"code":"R2M0-22G5"})";
  }

  asio::io_context io;
  // Without this guard the io_context could stop when it runs out of work, and later polls would
  // return at once without running anything.
  asio::executor_work_guard<asio::io_context::executor_type> work = asio::make_work_guard(io);
  std::vector<Pass> passes;
  int loops_started = 0;
  int loops_ended = 0;
  StartAnnouncer start = [this](std::shared_ptr<AnnouncePayload> payload, classroom::StopReceiver stop) {
    ++loops_started;
    SendPass record = [this](const asio::any_io_executor&, const std::string& bytes, const udp::endpoint& to) {
      EXPECT_EQ(to, udp::endpoint(asio::ip::address_v4::broadcast(), DISCOVERY_PORT));
      passes.push_back({TestClock::now_ms, bytes});
    };
    const udp::endpoint destination(asio::ip::address_v4::broadcast(), DISCOVERY_PORT);
    // The completion handler ignores the exception pointer, so a loop counts as ended whether it
    // returned or threw.
    asio::co_spawn(asio::make_strand(io), announce_loop<TestTimer>(destination, payload, stop, record),
                   [this](std::exception_ptr) { ++loops_ended; });
  };
  classroom::ClassroomHost host;  // last: its announcer and room go before the loop's io
};

TEST_F(Announcing, SendsTheFirstDatagramAtOnceThenOnePassPerPeriod) {
  ASSERT_TRUE(announce("3.B").ok());
  run_until(0);
  EXPECT_EQ(passes, (std::vector<Pass>{{0, datagram("3.B")}}));
  run_until(1999);
  EXPECT_EQ(passes.size(), 1u);
  run_until(6000);
  EXPECT_EQ(passes, (std::vector<Pass>{{0, datagram("3.B")}, {2000, datagram("3.B")}, {4000, datagram("3.B")},
                                       {6000, datagram("3.B")}}));
}

TEST_F(Announcing, DeliversMissedTicksBackToBackWithoutShiftingTheSchedule) {
  ASSERT_TRUE(announce("3.B").ok());
  run_until(0);
  // The ticks for 2000, 4000 and 6000 are overdue and go out together at 7000. The next one stays
  // at 8000; a schedule restarted from the late passes would give 9000.
  jump_to(7000);
  EXPECT_EQ(passes, (std::vector<Pass>{{0, datagram("3.B")}, {7000, datagram("3.B")}, {7000, datagram("3.B")},
                                       {7000, datagram("3.B")}}));
  run_until(8000);
  EXPECT_EQ(passes.back(), (Pass{8000, datagram("3.B")}));
  EXPECT_EQ(passes.size(), 5u);
}

TEST_F(Announcing, ALaterCallOnlyReplacesTheDatagramForTheNextPass) {
  ASSERT_TRUE(announce("3.A").ok());
  run_until(1300);
  // The second call sends nothing at 1300. It swaps the bytes, and the tick at 2000 picks them up.
  ASSERT_TRUE(announce("3.B").ok());
  run_until(4000);
  EXPECT_EQ(loops_started, 1);
  EXPECT_EQ(passes, (std::vector<Pass>{{0, datagram("3.A")}, {2000, datagram("3.B")}, {4000, datagram("3.B")}}));
}

TEST_F(Announcing, StopThenAnnounceStartsAFreshScheduleAndTheOldLoopEnds) {
  ASSERT_TRUE(announce("3.A").ok());
  run_until(1000);
  EXPECT_TRUE(classroom::classroom_stop(host).is_null());
  run_until(1500);
  EXPECT_EQ(loops_ended, 1);
  EXPECT_FALSE(announce("3.B").ok()) << "the room went with the stop";
  add_room(47805);
  ASSERT_TRUE(announce("3.B").ok());
  // The new loop counts from its own start at 1500, so its ticks fall at 3500 and 5500, and the
  // last lies beyond this run.
  run_until(5000);
  EXPECT_EQ(loops_started, 2);
  EXPECT_EQ(passes, (std::vector<Pass>{{0, datagram("3.A")}, {1500, datagram("3.B")}, {3500, datagram("3.B")}}));
}

TEST_F(Announcing, DiscardingTheAnnouncerEndsTheLoop) {
  ASSERT_TRUE(announce("3.A").ok());
  run_until(100);
  {
    std::lock_guard lock(host.announcer_mutex);
    // No classroom_stop is involved here: emptying the slot, under the mutex that guards it, is
    // enough to end the loop.
    host.announcer.reset();
  }
  run_until(5000);
  EXPECT_EQ(loops_ended, 1);
  EXPECT_EQ(passes.size(), 1u);
}

TEST_F(Announcing, RefusesWithoutARoomOrOnAFailedCheckAndLeavesTheSlotAlone) {
  host.room.reset();
  auto refused = announce("3.A");
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error(), NO_ROOM_TEXT);
  EXPECT_FALSE(announce("3.A", "bad code").ok()) << "no room is checked before the code";
  EXPECT_EQ(announce("3.A", "bad code").error(), NO_ROOM_TEXT);
  EXPECT_FALSE(host.announcer);

  add_room(47805);
  ASSERT_TRUE(announce("3.A").ok());
  auto invalid = announce("3.B", "r2m0-22g5");
  ASSERT_FALSE(invalid.ok());
  EXPECT_EQ(invalid.error(), INVALID_ANNOUNCEMENT_TEXT);
  run_until(2000);
  EXPECT_EQ(passes, (std::vector<Pass>{{0, datagram("3.A")}, {2000, datagram("3.A")}})) << "old datagram stays";
  EXPECT_EQ(loops_started, 1);
}

TEST_F(Announcing, RefusesARoomOnAPortOutsideTheRoomPorts) {
  add_room(47820);
  auto refused = announce("3.A");
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error(), INVALID_ANNOUNCEMENT_TEXT);
}

TEST(StopAnnouncer, ClearsThePayloadBeforeTheStopFires) {
  auto payload = std::make_shared<AnnouncePayload>();
  payload->bytes = "datagram";
  auto [stop, receiver] = classroom::make_stop_signal();
  // Left unset, this shows that the callback never ran; comparing it with false fails for that
  // case as well as for true.
  std::optional<bool> payload_present_at_fire;
  receiver.on_fire([&, payload] {
    // The callback locks the payload's mutex and its result is read as soon as stop_announcer
    // returns, so the stop has to be fired with that mutex released.
    std::lock_guard lock(payload->mutex);
    payload_present_at_fire = payload->bytes.has_value();
  });
  Announcer announcer(std::move(stop), payload);
  stop_announcer(announcer);
  EXPECT_EQ(payload_present_at_fire, false);
  EXPECT_TRUE(receiver.fired());
  stop_announcer(announcer);  // a second stop, as the discard does, finds nothing left to do
}

TEST_F(Announcing, ATickThatFindsNoPayloadSendsNothingButTheLoopGoesOn) {
  auto payload = std::make_shared<AnnouncePayload>();
  payload->bytes = datagram("3.A");
  auto [stop, receiver] = classroom::make_stop_signal();
  // Started directly and not through the host, so the test keeps both the payload and the stop.
  // TearDown cannot reach this loop through classroom_stop, which is why the test fires the stop
  // itself.
  start(payload, receiver);
  run_until(1000);
  {
    std::lock_guard lock(payload->mutex);
    payload->bytes.reset();
  }
  // The ticks at 2000 and 4000 find no bytes and pass in silence. The schedule is kept, so the new
  // datagram goes out at 6000.
  run_until(5000);
  {
    std::lock_guard lock(payload->mutex);
    payload->bytes = datagram("3.C");
  }
  run_until(6000);
  EXPECT_EQ(passes, (std::vector<Pass>{{0, datagram("3.A")}, {6000, datagram("3.C")}}));
  EXPECT_EQ(loops_ended, 0);
  stop.fire();
  run_until(6100);
  EXPECT_EQ(loops_ended, 1);
}

}  // namespace
}  // namespace lumor::discovery
