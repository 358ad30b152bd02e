// A flood of announcement datagrams, valid and invalid, through the pupil's check path against a
// plain JSON parse of the same bytes, in interleaved pairs; and the heap in use before and after
// the flood, which must stay flat.
#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "bench_figures.hpp"
#include "discovery/announcement.hpp"
#include "discovery/private_ipv4.hpp"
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

// Both sides turn away over-long datagrams and non-private senders before any parse, as the
// pupil's path does, so that the baseline parses exactly the datagrams our reader reads.
bool reaches_reader(const Datagram& datagram) {
  return datagram.bytes.size() <= MAX_ANNOUNCEMENT_BYTES && is_private_ipv4(datagram.sender);
}

constexpr int kWarmUp = 3;
constexpr int kPairs = 21;
constexpr int kPasses = 200;

template <typename Pass>
double ns_per_datagram(const std::vector<Datagram>& datagrams, Pass pass) {
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < kPasses; ++i) pass();
  const std::chrono::duration<double, std::nano> spent = std::chrono::steady_clock::now() - start;
  return spent.count() / (kPasses * datagrams.size());
}

}  // namespace

int main() {
  const auto datagrams = flood();
  RoomList rooms;
  std::size_t parsed = 0;
  auto plain_parse = [&] {
    for (const auto& datagram : datagrams) {
      if (!reaches_reader(datagram)) continue;
      if (!Json::parse(datagram.bytes, nullptr, false).is_discarded()) ++parsed;
    }
  };
  auto check_path = [&] {
    for (const auto& datagram : datagrams)
      if (auto room = room_from_datagram(datagram.bytes, datagram.sender)) rooms.add(std::move(*room));
  };
  for (int i = 0; i < kWarmUp; ++i) {
    plain_parse();
    check_path();
  }
  // The rooms are held now: the heap must not grow however long the flood goes on.
  const auto heap_before = mallinfo2().uordblks;
  std::vector<double> ours, baseline;
  for (int pair = 0; pair < kPairs; ++pair) {
    if (pair % 2 == 0) {
      baseline.push_back(ns_per_datagram(datagrams, plain_parse));
      ours.push_back(ns_per_datagram(datagrams, check_path));
    } else {
      ours.push_back(ns_per_datagram(datagrams, check_path));
      baseline.push_back(ns_per_datagram(datagrams, plain_parse));
    }
  }
  const auto heap_after = mallinfo2().uordblks;
  lumor::bench::report_figure("announcement check per datagram (vs plain JSON parse of the same)", "ns", ours,
                              baseline, 0);
  std::printf("flood of %zu datagrams (7 kinds): heap growth %lld bytes, %zu rooms held\n", datagrams.size(),
              static_cast<long long>(heap_after) - static_cast<long long>(heap_before), rooms.sorted().size());
  return heap_after > heap_before + 4096 ? 1 : 0;
}
