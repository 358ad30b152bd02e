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
  const std::vector<std::string> host_command{argv[1]}, bare_command{argv[2], argv[3]};
  std::vector<double> host_sequential, host_together, bare_sequential, bare_together;
  for (int i = 0; i <= pairs; ++i) {
    std::optional<Figures> host, bare;
    if (i % 2 == 0) {
      bare = run_once(bare_command);
      host = run_once(host_command);
    } else {
      host = run_once(host_command);
      bare = run_once(bare_command);
    }
    if (!host || !bare) {
      std::fprintf(stderr, "a run failed or printed no figures (is this a test build?)\n");
      return 1;
    }
    if (i == 0) continue;  // the warm-up pair
    host_sequential.push_back(host->sequential);
    host_together.push_back(host->together);
    bare_sequential.push_back(bare->sequential);
    bare_together.push_back(bare->together);
  }
  lumor::bench::report_figure("every file of the app, one after another (vs bare web view scheme)", "ms",
                              host_sequential, bare_sequential, 1.10);
  lumor::bench::report_figure("every file of the app, all at once (vs bare web view scheme)", "ms", host_together,
                              bare_together, 1.10);
  return 0;
}
