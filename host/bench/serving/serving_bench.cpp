// Every file of the built app fetched by the page through the host's scheme, against a bare web
// view window serving the same files from memory: one after another and all at once, in
// interleaved pairs after a warm-up pair.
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
  double sequential = 0;
  double together = 0;
};

std::optional<Figures> run_once(const std::vector<std::string>& command) {
  const auto printed = lumor::bench::run_page(command, "LUMOR_SERVING_BENCH ");
  if (!printed) return std::nullopt;
  const auto record = lumor::Json::parse(*printed, nullptr, false);
  if (!record.is_object()) return std::nullopt;
  const Figures figures{record.value("sequential", -1.0), record.value("together", -1.0)};
  if (figures.sequential <= 0 || figures.together <= 0) return std::nullopt;
  return figures;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: %s HOST BARE-WINDOW TREE-FOLDER [PAIRS]\n", argv[0]);
    return 2;
  }
  const int pairs = argc > 4 ? std::atoi(argv[4]) : 11;
  std::vector<Figures> host, bare;
  if (!lumor::bench::run_in_pairs(pairs, {argv[1]}, {argv[2], argv[3]}, run_once, host, bare)) {
    std::fprintf(stderr, "a run failed or printed no figures (is this a test build?)\n");
    return 1;
  }
  using lumor::bench::figure_of;
  lumor::bench::report_figure("every file of the app, one after another (vs bare web view scheme)", "ms",
                              figure_of(host, &Figures::sequential), figure_of(bare, &Figures::sequential), 1.10);
  lumor::bench::report_figure("every file of the app, all at once (vs bare web view scheme)", "ms",
                              figure_of(host, &Figures::together), figure_of(bare, &Figures::together), 1.10);
  return 0;
}
