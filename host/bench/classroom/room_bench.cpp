// The room with 60 pupils on 127.0.0.1: broadcast latency against a plain Beast broadcast loop,
// "message" events per second, and resident memory per connected pupil.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "classroom/classroom_host.hpp"
#include "classroom/client_connection.hpp"

using namespace lumor;
using namespace lumor::classroom;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

constexpr std::size_t PUPILS = MAX_CLIENTS;

class Threads {
 public:
  explicit Threads(int count) : work_(io.get_executor()) {
    for (int i = 0; i < count; ++i) threads_.emplace_back([this] { io.run(); });
  }
  ~Threads() {
    work_.reset();
    io.stop();
    for (auto& thread : threads_) thread.join();
  }
  asio::io_context io;

 private:
  asio::executor_work_guard<asio::io_context::executor_type> work_;
  std::vector<std::thread> threads_;
};

// Counts down to zero and lets one thread wait for it.
class Countdown {
 public:
  void reset(std::size_t n) {
    std::lock_guard lock(mutex_);
    left_ = n;
  }
  void hit() {
    std::lock_guard lock(mutex_);
    if (left_ > 0 && --left_ == 0) done_.notify_all();
  }
  bool wait(std::chrono::seconds timeout = 10s) {
    std::unique_lock lock(mutex_);
    return done_.wait_for(lock, timeout, [&] { return left_ == 0; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable done_;
  std::size_t left_ = 0;
};

using Pupil = websocket::stream<tcp::socket>;

// 60 connected pupils whose every received text hits `received`.
std::vector<std::shared_ptr<Pupil>> connect_pupils(asio::io_context& io, std::uint16_t port, Countdown& received) {
  std::vector<std::shared_ptr<Pupil>> pupils;
  for (std::size_t i = 0; i < PUPILS; ++i) {
    auto pupil = std::make_shared<Pupil>(asio::make_strand(io));
    beast::get_lowest_layer(*pupil).connect(tcp::endpoint(asio::ip::address_v4::loopback(), port));
    pupil->handshake("127.0.0.1", "/");
    asio::co_spawn(pupil->get_executor(), [pupil, &received]() -> asio::awaitable<void> {
      beast::flat_buffer buffer;
      error_code ec;
      for (;;) {
        co_await pupil->async_read(buffer, awaitable_into(ec));
        if (ec) co_return;
        buffer.consume(buffer.size());
        received.hit();
      }
    }, asio::detached);
    pupils.push_back(std::move(pupil));
  }
  return pupils;
}

// The comparison: a listener that keeps 60 WebSocket streams and writes to each directly.
class PlainBeastBroadcast {
 public:
  explicit PlainBeastBroadcast(asio::io_context& io) : io_(io), listener_(io, {asio::ip::address_v4::loopback(), 0}) {}
  std::uint16_t port() const { return listener_.local_endpoint().port(); }
  void accept_all() {
    for (std::size_t i = 0; i < PUPILS; ++i) {
      auto stream = std::make_shared<Pupil>(listener_.accept(asio::make_strand(io_)));
      stream->accept();
      streams_.push_back(std::move(stream));
    }
  }
  void broadcast(std::shared_ptr<const std::string> text, Countdown& written) {
    for (auto& stream : streams_) {
      asio::post(stream->get_executor(), [stream, text, &written] {
        stream->async_write(asio::buffer(*text), [stream, text, &written](error_code, std::size_t) { written.hit(); });
      });
    }
  }

 private:
  asio::io_context& io_;
  tcp::acceptor listener_;
  std::vector<std::shared_ptr<Pupil>> streams_;
};

void BM_ResidentMemoryPerPupil(benchmark::State& state);

double percentile(std::vector<double> samples, double p) {
  std::sort(samples.begin(), samples.end());
  return samples[std::min(samples.size() - 1, static_cast<std::size_t>(p * samples.size()))];
}

void BM_BroadcastToSixty(benchmark::State& state) {
  Threads host(4), pupils_side(4);
  ClassroomHost classroom;
  Countdown joined, room_received, plain_received, plain_written;
  joined.reset(PUPILS);
  auto address = classroom_start(classroom, host.io, [&](std::string_view, Json payload) {
    if (payload["kind"] == "join") joined.hit();
  });
  if (!address.ok()) return state.SkipWithError(address.error().c_str());
  auto room_pupils = connect_pupils(pupils_side.io, address.value()["port"], room_received);
  PlainBeastBroadcast plain(host.io);
  std::thread accepting([&] { plain.accept_all(); });
  auto plain_pupils = connect_pupils(pupils_side.io, plain.port(), plain_received);
  accepting.join();
  if (!joined.wait()) return state.SkipWithError("pupils did not join");

  const auto text = std::make_shared<const std::string>(200, 't');
  std::vector<double> room_us, plain_us;
  for (auto _ : state) {
    room_received.reset(PUPILS);
    auto start = Clock::now();
    (void)classroom_send(classroom, std::nullopt, *text);
    if (!room_received.wait()) return state.SkipWithError("a pupil got nothing");
    room_us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());

    plain_received.reset(PUPILS);
    plain_written.reset(PUPILS);
    start = Clock::now();
    plain.broadcast(text, plain_written);
    if (!plain_received.wait()) return state.SkipWithError("a pupil got nothing");
    plain_us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    plain_written.wait();  // one write at a time per stream
  }
  state.counters["room_median_us"] = percentile(room_us, 0.5);
  state.counters["room_p99_us"] = percentile(room_us, 0.99);
  state.counters["beast_median_us"] = percentile(plain_us, 0.5);
  state.counters["beast_p99_us"] = percentile(plain_us, 0.99);
  state.counters["ratio_median"] = percentile(room_us, 0.5) / percentile(plain_us, 0.5);
  state.counters["ratio_p99"] = percentile(room_us, 0.99) / percentile(plain_us, 0.99);
  (void)classroom_stop(classroom);
}
// First, while the heap holds nothing freed by the other benchmarks.
BENCHMARK(BM_ResidentMemoryPerPupil)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BroadcastToSixty)->Iterations(2000)->Unit(benchmark::kMicrosecond);

void BM_MessageEventsFromSixty(benchmark::State& state) {
  constexpr std::size_t PER_PUPIL = 200;
  Threads host(4), pupils_side(4);
  ClassroomHost classroom;
  Countdown events;
  auto address = classroom_start(classroom, host.io, [&](std::string_view, Json payload) {
    if (payload["kind"] == "message") events.hit();
  });
  if (!address.ok()) return state.SkipWithError(address.error().c_str());
  Countdown unused;
  auto pupils = connect_pupils(pupils_side.io, address.value()["port"], unused);
  const std::string text = R"({"type":"progress","done":3,"total":10,"correct":2})";
  for (auto _ : state) {
    events.reset(PUPILS * PER_PUPIL);
    for (auto& pupil : pupils) {
      asio::co_spawn(pupil->get_executor(), [pupil, &text]() -> asio::awaitable<void> {
        error_code ec;
        for (std::size_t i = 0; i < PER_PUPIL && !ec; ++i) co_await pupil->async_write(asio::buffer(text), awaitable_into(ec));
      }, asio::detached);
    }
    if (!events.wait()) return state.SkipWithError("events missing");
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * PUPILS * PER_PUPIL));
  (void)classroom_stop(classroom);
}
BENCHMARK(BM_MessageEventsFromSixty)->Iterations(20)->Unit(benchmark::kMillisecond)->UseRealTime();

std::size_t resident_bytes() {
  std::ifstream statm("/proc/self/statm");
  std::size_t size = 0, resident = 0;
  statm >> size >> resident;
  return resident * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

std::string self_path;

// The pupils live in a child process so that only the host's memory is counted.
void BM_ResidentMemoryPerPupil(benchmark::State& state) {
  for (auto _ : state) {
    Threads host(4);
    ClassroomHost classroom;
    Countdown joined;
    joined.reset(PUPILS);
    auto address = classroom_start(classroom, host.io, [&](std::string_view, Json payload) {
      if (payload["kind"] == "join") joined.hit();
    });
    if (!address.ok()) return state.SkipWithError(address.error().c_str());
    std::this_thread::sleep_for(100ms);
    const auto before = resident_bytes();
    const auto command = self_path + " --hold-pupils " + std::to_string(address.value()["port"].get<int>());
    FILE* child = popen(command.c_str(), "r");
    if (!child || !joined.wait()) return state.SkipWithError("pupils did not join");
    std::this_thread::sleep_for(300ms);
    const auto after = resident_bytes();
    (void)classroom_stop(classroom);  // the child ends when its pupils are closed
    pclose(child);

    const double per_pupil = (static_cast<double>(after) - static_cast<double>(before)) / PUPILS;
    state.counters["per_pupil_KiB"] = per_pupil / 1024;
    state.counters["ratio_to_buffers"] = per_pupil / static_cast<double>(READ_BUFFER_BYTES);
  }
}

int hold_pupils(std::uint16_t port) {
  Threads pupils_side(2);
  Countdown unused;
  auto pupils = connect_pupils(pupils_side.io, port, unused);
  // Wait until the host closes them all.
  while (std::any_of(pupils.begin(), pupils.end(), [](auto& pupil) { return pupil.use_count() > 1; })) {
    std::this_thread::sleep_for(20ms);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--hold-pupils") return hold_pupils(static_cast<std::uint16_t>(std::stoi(argv[2])));
  self_path = argv[0];
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
}
