// A flood of announcement datagrams, valid and invalid, through the pupil's check path: datagrams
// checked per second against a plain JSON parse of the same bytes (printed as a ratio at the
// end), and the heap in use before and after the flood, which must stay flat.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "discovery/room.hpp"

namespace {

using namespace lumor;
using namespace lumor::discovery;

struct Datagram {
  std::string bytes;
  std::uint32_t sender;
};

constexpr std::uint32_t ip(unsigned a, unsigned b, unsigned c, unsigned d) { return a << 24 | b << 16 | c << 8 | d; }

// 60 distinct valid rooms (more than MAX_ROOMS) interleaved with every kind of refusal.
std::vector<Datagram> flood() {
  std::vector<Datagram> datagrams;
  const std::string over_long = std::string(R"({"app":"lumor","v":1,"name":"x","port":47800,"code":"R2M0-22G0"})") +
                                std::string(520, ' ');
  for (unsigned i = 0; i < 60; ++i) {
    const std::string valid = R"({"app":"lumor","v":1,"name":"Trieda )" + std::to_string(i) +
                              R"(","teacherNick":{"adjective":)" + std::to_string(i % 36) +
                              R"(,"animal":7},"port":)" + std::to_string(47800 + i % 20) + R"(,"code":"R2M0-22G0"})";
    datagrams.push_back({valid, ip(192, 168, 1, 10 + i)});
    datagrams.push_back({valid, ip(127, 0, 0, 1)});
    datagrams.push_back({over_long, ip(10, 0, 0, 1)});
    datagrams.push_back({"{\"app\":\"lumor\",\"v\":1,\"name\":\"", ip(10, 0, 0, 2)});
    datagrams.push_back({R"({"app":"Lumor","v":1,"name":"x","port":47800,"code":"R2M0-22G0"})", ip(10, 0, 0, 3)});
    datagrams.push_back({R"({"app":"lumor","v":1,"name":"x","port":47800,"code":"r2m0-22g0"})", ip(10, 0, 0, 4)});
    datagrams.push_back({R"({"app":"lumor","v":1,"name":"x","port":47800,"code":"R2M0-22G0","v":1})", ip(10, 0, 0, 5)});
  }
  return datagrams;
}

double plain_parse_ns = 0;
double check_path_ns = 0;

void BM_PlainJsonParse(benchmark::State& state) {
  const auto datagrams = flood();
  std::size_t i = 0;
  for (auto _ : state) {
    const auto& datagram = datagrams[i++ % datagrams.size()];
    auto value = Json::parse(datagram.bytes, nullptr, false);
    benchmark::DoNotOptimize(value);
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_CheckFlood(benchmark::State& state) {
  const auto datagrams = flood();
  RoomList rooms;
  // One pass first, so the 50 rooms are held before the heap is measured.
  for (const auto& datagram : datagrams) {
    if (auto room = room_from_datagram(datagram.bytes, datagram.sender)) rooms.add(std::move(*room));
  }
  const auto heap_before = mallinfo2().uordblks;
  std::size_t i = 0;
  for (auto _ : state) {
    const auto& datagram = datagrams[i++ % datagrams.size()];
    if (auto room = room_from_datagram(datagram.bytes, datagram.sender)) rooms.add(std::move(*room));
  }
  const auto heap_after = mallinfo2().uordblks;
  state.SetItemsProcessed(state.iterations());
  state.counters["heap_growth_bytes"] = static_cast<double>(heap_after) - static_cast<double>(heap_before);
  state.counters["rooms_held"] = static_cast<double>(rooms.sorted().size());
}

// Google Benchmark reports per-iteration times itself; this captures them for the ratio line.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& run : runs) {
      const double ns = run.GetAdjustedRealTime();
      if (run.benchmark_name().rfind("BM_PlainJsonParse", 0) == 0) plain_parse_ns = ns;
      if (run.benchmark_name().rfind("BM_CheckFlood", 0) == 0) check_path_ns = ns;
    }
    ConsoleReporter::ReportRuns(runs);
  }
};

}  // namespace

BENCHMARK(BM_PlainJsonParse);
BENCHMARK(BM_CheckFlood);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  if (plain_parse_ns > 0 && check_path_ns > 0) {
    std::printf("check path per datagram / plain JSON parse: %.2f (%.0f datagrams checked per second)\n",
                check_path_ns / plain_parse_ns, 1e9 / check_path_ns);
  }
  benchmark::Shutdown();
}
