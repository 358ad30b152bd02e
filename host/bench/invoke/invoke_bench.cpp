// Invoke round trips timed inside the page: the real host against a bare script-message echo
// window, in interleaved pairs after a warm-up pair, each run printing its figures on the page's console.
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "bench_figures.hpp"
#include "framework/json.hpp"
#include "page_run.hpp"

namespace {

struct Figures {
  double median = 0;
  double p99 = 0;
};

// Runs the program to its end and reads the figures the page printed.
std::optional<Figures> run_once(const std::vector<std::string>& command) {
  const auto printed = lumor::bench::run_page(command, "LUMOR_INVOKE_BENCH ");
  if (!printed) return std::nullopt;
  const auto record = lumor::Json::parse(*printed, nullptr, false);
  if (!record.is_object()) return std::nullopt;
  const Figures figures{record.value("median", -1.0), record.value("p99", -1.0)};
  if (figures.median < 0 || figures.p99 < 0) return std::nullopt;
  return figures;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: %s HOST ECHO-WINDOW LOOP-SCRIPT [PAIRS]\n", argv[0]);
    return 2;
  }
  const int pairs = argc > 4 ? std::atoi(argv[4]) : 15;
  std::vector<Figures> host, echo;
  if (!lumor::bench::run_in_pairs(pairs, {argv[1]}, {argv[2], argv[3]}, run_once, host, echo)) {
    std::fprintf(stderr, "a run failed or printed no figures (is this a test build?)\n");
    return 1;
  }
  using lumor::bench::figure_of;
  lumor::bench::report_figure("invoke round trip, median (vs bare script-message echo)", "ms",
                              figure_of(host, &Figures::median), figure_of(echo, &Figures::median), 1.3);
  lumor::bench::report_figure("invoke round trip, p99 (vs bare script-message echo)", "ms",
                              figure_of(host, &Figures::p99), figure_of(echo, &Figures::p99), 1.3);
  return 0;
}
