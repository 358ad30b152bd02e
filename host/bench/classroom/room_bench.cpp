// The room with 60 pupils on 127.0.0.1 against a minimal Beast server doing the same work, in
// interleaved pairs: one assignment broadcast to every pupil and "message" events from 60 pupils,
// on the app's runtime and on one thread per core; the room on one thread per core against the
// app's runtime; and resident memory per connected pupil, each side in a fresh process.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "bench_figures.hpp"
#include "classroom/classroom_host.hpp"
#include "framework/runtime.hpp"

using namespace lumor;
using namespace lumor::classroom;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

// Room and Minimal each own a server, 60 connected clients and the countdowns that tell when texts
// have arrived, so one timing scheme fits both. A sample resets a countdown, starts the sending
// and waits for the last hit. in_pairs collects the samples and bench_figures prints them. For
// memory the program runs itself again: a --memory process holds the server and starts a
// --hold-pupils process for the clients.
constexpr std::size_t PUPILS = MAX_CLIENTS;
constexpr int BROADCAST_WARM_UP = 200;
constexpr int BROADCAST_PAIRS = 2000;
constexpr int MESSAGE_PAIRS = 15;
constexpr std::size_t MESSAGES_PER_PUPIL = 200;
constexpr int MEMORY_PAIRS = 5;

// hardware_concurrency may return 0 when the count is unknown; at least one thread is needed to
// run the io_context.
unsigned thread_per_core() { return std::max(1u, std::thread::hardware_concurrency()); }

// An io_context with its own threads. The work guard keeps run() from returning while nothing is
// pending, so the threads are there before the first operation is started.
class Threads {
 public:
  explicit Threads(unsigned count) : work_(io.get_executor()) {
    for (unsigned i = 0; i < count; ++i) threads_.emplace_back([this] { io.run(); });
  }
  ~Threads() {
    work_.reset();
    // Pending reads would keep run() going after the guard is gone, so stop() makes it return; the
    // joins then finish before the io_context is destroyed.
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
  // Call this before starting the work that hits, or early hits are lost at zero.
  void reset(std::size_t n) {
    std::lock_guard lock(mutex_);
    left_ = n;
  }
  // Hits at zero are ignored, so events outside a measured round neither wrap the count nor
  // disturb it.
  void hit() {
    std::lock_guard lock(mutex_);
    if (left_ > 0 && --left_ == 0) done_.notify_all();
  }
  // Returns at once when the count is already zero, as on a fresh countdown, and false when the
  // time runs out first.
  bool wait(std::chrono::seconds timeout = 10s) {
    std::unique_lock lock(mutex_);
    return done_.wait_for(lock, timeout, [&] { return left_ == 0; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable done_;
  std::size_t left_ = 0;
};

using Stream = websocket::stream<tcp::socket>;

// Reads texts until the stream ends, hitting `received` for each.
void read_texts(const std::shared_ptr<Stream>& stream, Countdown& received) {
  // The coroutine shares ownership of the stream but holds `received` by reference, so the
  // countdown has to outlive the reading.
  asio::co_spawn(stream->get_executor(), [stream, &received]() -> asio::awaitable<void> {
    beast::flat_buffer buffer;
    error_code ec;
    for (;;) {
      co_await stream->async_read(buffer, awaitable_into(ec));
      // Any error, a closed peer included, ends the coroutine and drops its share of the stream;
      // hold_pupils watches for that.
      if (ec) co_return;
      // Without this the next read would append to the old text and the buffer would grow with the
      // run.
      buffer.consume(buffer.size());
      received.hit();
    }
  }, asio::detached);
}

// 60 connected pupils whose every received text hits `received`.
std::vector<std::shared_ptr<Stream>> connect_pupils(asio::io_context& io, std::uint16_t port, Countdown& received) {
  std::vector<std::shared_ptr<Stream>> pupils;
  for (std::size_t i = 0; i < PUPILS; ++i) {
    // A strand per stream keeps its reads and writes from running at once on different threads of
    // the pool.
    auto pupil = std::make_shared<Stream>(asio::make_strand(io));
    beast::get_lowest_layer(*pupil).connect(tcp::endpoint(asio::ip::address_v4::loopback(), port));
    // Connect and handshake block, so the server must be accepting on another thread or in another
    // process meanwhile.
    pupil->handshake("127.0.0.1", "/");
    read_texts(pupil, received);
    pupils.push_back(std::move(pupil));
  }
  return pupils;
}

// How long every pupil's texts take to arrive as `arrived` hits.
double messages_ms(const std::vector<std::shared_ptr<Stream>>& pupils, const std::string& text, Countdown& arrived) {
  // With 60 pupils this is 60 × 200 = 12 000 hits, set before the first write is started.
  arrived.reset(PUPILS * MESSAGES_PER_PUPIL);
  const auto start = Clock::now();
  for (auto& pupil : pupils) {
    // Awaiting each write keeps one write in flight per stream, while the pupils send side by
    // side. A failed write ends that pupil's loop, and the shortfall shows as a timeout below.
    asio::co_spawn(pupil->get_executor(), [pupil, &text]() -> asio::awaitable<void> {
      error_code ec;
      for (std::size_t i = 0; i < MESSAGES_PER_PUPIL && !ec; ++i)
        co_await pupil->async_write(asio::buffer(text), awaitable_into(ec));
    }, asio::detached);
  }
  if (!arrived.wait(60s)) throw std::runtime_error("texts are missing");
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The baseline: a listener that keeps 60 WebSocket streams, reads each and writes to each directly.
class MinimalServer {
 public:
  // Port 0 lets the system choose a free port, which port() reports. The acceptor listens from
  // construction, so clients can connect before accept_all runs.
  MinimalServer(asio::io_context& io, Countdown& received)
      : io_(io), received_(received), listener_(io, {asio::ip::address_v4::loopback(), 0}) {}
  std::uint16_t port() const { return listener_.local_endpoint().port(); }
  // Blocks until all the pupils have connected and finished their WebSocket handshakes, one after
  // the other.
  void accept_all() {
    for (std::size_t i = 0; i < PUPILS; ++i) {
      auto stream = std::make_shared<Stream>(listener_.accept(asio::make_strand(io_)));
      stream->accept();
      read_texts(stream, received_);
      streams_.push_back(std::move(stream));
    }
  }
  void broadcast(std::shared_ptr<const std::string> text, Countdown& written) {
    for (auto& stream : streams_) {
      // The write is started on the stream's own strand, where its reads run too. The completion
      // handler holds the stream and the text, so both live until the write is done; it hits
      // `written` on failure as well.
      asio::post(stream->get_executor(), [stream, text, &written] {
        stream->async_write(asio::buffer(*text), [stream, text, &written](error_code, std::size_t) { written.hit(); });
      });
    }
  }
  void close_all() {
    for (auto& stream : streams_) {
      error_code ignored;
      // Closes the TCP socket without a WebSocket close handshake; the peer's pending read fails
      // and its reading loop ends.
      beast::get_lowest_layer(*stream).close(ignored);
    }
  }

 private:
  asio::io_context& io_;
  Countdown& received_;
  tcp::acceptor listener_;
  std::vector<std::shared_ptr<Stream>> streams_;
};

// A running room with 60 joined pupils.
struct Room {
  explicit Room(unsigned threads) : host(threads), pupils_side(4) {
    // Armed before the room starts, so no join is missed. The constructor returns once all 60
    // joins are reported, and the timings begin with a full room.
    joined.reset(PUPILS);
    auto address = classroom_start(classroom, host.io, [this](std::string_view, Json payload) {
      if (payload["kind"] == "join") joined.hit();
      if (payload["kind"] == "message") messages.hit();
    });
    if (!address.ok()) throw std::runtime_error(address.error());
    pupils = connect_pupils(pupils_side.io, address.value()["port"], received);
    if (!joined.wait()) throw std::runtime_error("pupils did not join");
  }
  ~Room() { (void)classroom_stop(classroom); }
  // Time from the send until the last of the 60 pupils has read the text, so the slowest delivery
  // decides the sample.
  double broadcast_us(const std::string& text) {
    received.reset(PUPILS);
    const auto start = Clock::now();
    (void)classroom_send(classroom, std::nullopt, text);
    if (!received.wait()) throw std::runtime_error("a pupil got nothing");
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
  }

  Threads host;
  Threads pupils_side;
  ClassroomHost classroom;
  Countdown joined, received, messages;
  std::vector<std::shared_ptr<Stream>> pupils;
};

struct Minimal {
  explicit Minimal(unsigned threads) : host(threads), pupils_side(4), server(host.io, messages) {
    // accept_all needs its own thread: the clients' handshakes on this thread block until the
    // server answers them.
    std::thread accepting([this] { server.accept_all(); });
    pupils = connect_pupils(pupils_side.io, server.port(), received);
    accepting.join();
  }
  ~Minimal() { server.close_all(); }
  double broadcast_us(const std::shared_ptr<const std::string>& text) {
    received.reset(PUPILS);
    written.reset(PUPILS);
    const auto start = Clock::now();
    server.broadcast(text, written);
    if (!received.wait()) throw std::runtime_error("a pupil got nothing");
    const double us = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
    // Waited for after the time is taken, so it is not in the sample. Beast allows one outstanding
    // write per stream, and a pupil can have the text before the server's completion handler has
    // run.
    written.wait();  // one write at a time per stream
    return us;
  }

  Threads host;
  Threads pupils_side;
  Countdown received, written, messages;
  MinimalServer server;
  std::vector<std::shared_ptr<Stream>> pupils;
};

// The lesson's assignment as the teacher's page sends it: 228 bytes.
std::string assignment() {
  std::string text =
      R"({"t":"assign","exerciseKey":"math:add-20","count":10,"seed":1234567,"minutes":15,"contest":true,"timer":30,)"
      R"("tier":"extended","classSettings":{"classId":"trieda-3a","settings":{"timer":30,"speech":true}}})";
  // The literal is 203 characters, so 25 spaces are added; JSON allows whitespace after the value.
  text.resize(228, ' ');
  return text;
}

// Runs `a` and `b` in pairs, alternating which goes first.
void in_pairs(int warm_up, int pairs, const std::function<double()>& a, const std::function<double()>& b,
              std::vector<double>& ours, std::vector<double>& baseline) {
  // Warm-up results are dropped, so first-use costs stay out of the samples.
  for (int i = 0; i < warm_up; ++i) a(), b();
  for (int i = 0; i < pairs; ++i) {
    if (i % 2 == 0) {
      ours.push_back(a());
      baseline.push_back(b());
    } else {
      baseline.push_back(b());
      ours.push_back(a());
    }
  }
}

void fan_out(unsigned threads) {
  // Both servers stay up throughout with equal thread counts, so each pair meets the same idle
  // load from the other side.
  Room room(threads);
  Minimal minimal(threads);
  const auto text = std::make_shared<const std::string>(assignment());
  std::vector<double> ours, baseline;
  in_pairs(BROADCAST_WARM_UP, BROADCAST_PAIRS, [&] { return room.broadcast_us(*text); },
           [&] { return minimal.broadcast_us(text); }, ours, baseline);
  lumor::bench::report_figure("assignment to 60 pupils, " + std::to_string(threads) +
                                  " threads (vs minimal Beast server)",
                              "µs", ours, baseline, 1.10);
  std::vector<double> events, plain_events;
  const std::string progress = R"({"t":"progress","exerciseKey":"math:add-20","done":3,"total":10,"first":2})";
  // The room counts its "message" events and the baseline counts raw texts read, so the room's
  // time includes its handling of each text.
  in_pairs(2, MESSAGE_PAIRS, [&] { return messages_ms(room.pupils, progress, room.messages); },
           [&] { return messages_ms(minimal.pupils, progress, minimal.messages); }, events, plain_events);
  lumor::bench::report_figure("12 000 texts from 60 pupils to events, " + std::to_string(threads) +
                                  " threads (vs minimal Beast server)",
                              "ms", events, plain_events, 0);
}

// Why the app's runtime has the threads it has: the same room on one thread per core.
void runtime_size() {
  // The per-core room takes the place of ours here; a ratio below 1 means it was faster than the
  // runtime's thread count.
  Room per_core(thread_per_core());
  Room on_runtime(fw::RUNTIME_THREADS);
  const auto text = assignment();
  std::vector<double> ours, baseline;
  in_pairs(BROADCAST_WARM_UP, BROADCAST_PAIRS, [&] { return per_core.broadcast_us(text); },
           [&] { return on_runtime.broadcast_us(text); }, ours, baseline);
  lumor::bench::report_figure("assignment to 60 pupils, room on " + std::to_string(thread_per_core()) +
                                  " threads (vs the app's runtime, " + std::to_string(fw::RUNTIME_THREADS) + ")",
                              "µs", ours, baseline, 0);
}

std::size_t resident_bytes() {
  std::ifstream statm("/proc/self/statm");
  std::size_t size = 0, resident = 0;
  statm >> size >> resident;
  // statm counts in pages: 2500 resident pages of 4096 bytes are 10 240 000 bytes.
  return resident * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

// Set by main from argv[0] before any measurement, since memory runs start this same executable
// again.
std::string self_path;

// One side's resident bytes per connected pupil, measured in this fresh process; the pupils live
// in a child process of their own so that only the server's memory is counted.
int measure_memory(const std::string& side) {
  Threads host(4);
  Countdown joined, unused;
  ClassroomHost classroom;
  std::unique_ptr<MinimalServer> minimal;
  std::uint16_t port = 0;
  if (side == "room") {
    joined.reset(PUPILS);
    auto address = classroom_start(classroom, host.io, [&](std::string_view, Json payload) {
      if (payload["kind"] == "join") joined.hit();
    });
    if (!address.ok()) return 1;
    port = address.value()["port"].get<std::uint16_t>();
  } else {
    minimal = std::make_unique<MinimalServer>(host.io, unused);
    port = minimal->port();
  }
  // Lets the started server settle, so its own start-up is part of the first reading and not of
  // the pupils' share.
  std::this_thread::sleep_for(100ms);
  const auto before = resident_bytes();
  // popen returns without waiting, so the child connects while this process accepts or waits for
  // the joins below.
  FILE* child = popen((self_path + " --hold-pupils " + std::to_string(port)).c_str(), "r");
  if (!child) return 1;
  if (minimal) minimal->accept_all();
  else if (!joined.wait()) return 1;
  std::this_thread::sleep_for(300ms);
  const auto after = resident_bytes();
  // Must come before pclose, which waits for the child to exit, and the child stays until its
  // connections end.
  if (minimal) minimal->close_all();
  else (void)classroom_stop(classroom);  // the child ends when its pupils are closed
  pclose(child);
  // Converted before subtracting, as unsigned values would wrap if memory had shrunk. Growth of 6
  // MiB over 60 pupils gives 6 291 456 / 60 / 1024 = 102.4 KiB. The parent process reads this
  // number from standard output.
  std::printf("%f\n", (static_cast<double>(after) - static_cast<double>(before)) / PUPILS / 1024);
  return 0;
}

double memory_per_pupil_kib(const char* side) {
  FILE* run = popen((self_path + " --memory " + side).c_str(), "r");
  double kib = -1;
  if (!run || std::fscanf(run, "%lf", &kib) != 1) throw std::runtime_error("memory run failed");
  pclose(run);
  return kib;
}

void memory() {
  std::vector<double> ours, baseline;
  // Each sample is a new process, so memory kept by an earlier run's allocator cannot hide growth.
  in_pairs(1, MEMORY_PAIRS, [] { return memory_per_pupil_kib("room"); },
           [] { return memory_per_pupil_kib("minimal"); }, ours, baseline);
  lumor::bench::report_figure("resident memory per connected pupil (vs minimal Beast server)", "KiB", ours, baseline,
                              1.10);
}

int hold_pupils(std::uint16_t port) {
  Threads pupils_side(2);
  Countdown unused;
  // The vector holds one reference to each stream and its reading coroutine another, so a
  // use_count of 1 means that the read has ended.
  auto pupils = connect_pupils(pupils_side.io, port, unused);
  // Wait until the server closes them all.
  while (std::any_of(pupils.begin(), pupils.end(), [](auto& pupil) { return pupil.use_count() > 1; })) {
    std::this_thread::sleep_for(20ms);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // The two child modes are handled before the benchmarks, so a child does not start the whole run
  // again.
  if (argc == 3 && std::string(argv[1]) == "--hold-pupils") return hold_pupils(static_cast<std::uint16_t>(std::stoi(argv[2])));
  self_path = argv[0];
  if (argc == 3 && std::string(argv[1]) == "--memory") return measure_memory(argv[2]);
  try {
    memory();
    fan_out(fw::RUNTIME_THREADS);
    // With equal counts the second fan-out would repeat the first, and runtime_size would compare
    // a setting with itself.
    if (thread_per_core() != fw::RUNTIME_THREADS) {
      fan_out(thread_per_core());
      runtime_size();
    }
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "classroom bench: %s\n", failure.what());
    return 1;
  }
  return 0;
}
