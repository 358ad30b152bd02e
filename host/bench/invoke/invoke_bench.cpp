// Invoke round trips timed inside the page: the real host against a bare script-message echo
// window, in interleaved pairs after a warm-up pair, each run printing its figures on the page's console.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "bench_figures.hpp"

extern char** environ;

namespace {

struct Figures {
  double median = 0;
  double p99 = 0;
};

constexpr const char* marker = "LUMOR_INVOKE_BENCH ";

// Runs the program to its end and reads the figures the page printed.
std::optional<Figures> run_once(std::vector<std::string> command) {
  int out[2];
  if (pipe(out) != 0) return std::nullopt;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // WebKit writes the page's console to the web process's standard error, whatever the setting's name says.
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDERR_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  std::vector<char*> argv;
  for (auto& word : command) argv.push_back(word.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  if (spawned != 0) {
    close(out[0]);
    return std::nullopt;
  }
  std::string output;
  char buffer[4096];
  for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) output.append(buffer, static_cast<std::size_t>(n));
  close(out[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  auto at = output.find(marker);
  Figures figures;
  int calls = 0;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || at == std::string::npos ||
      std::sscanf(output.c_str() + at + std::char_traits<char>::length(marker),
                  "{\"calls\":%d,\"median\":%lf,\"p99\":%lf}", &calls, &figures.median, &figures.p99) != 3)
    return std::nullopt;
  return figures;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: %s HOST ECHO-WINDOW LOOP-SCRIPT [PAIRS]\n", argv[0]);
    return 2;
  }
  const int pairs = argc > 4 ? std::atoi(argv[4]) : 15;
  const std::vector<std::string> host_command{argv[1]}, echo_command{argv[2], argv[3]};
  std::vector<double> host_median, host_p99, echo_median, echo_p99;
  // Pair 0 warms the caches and is not counted; then each pair alternates which side goes first.
  for (int i = 0; i <= pairs; ++i) {
    std::optional<Figures> host, echo;
    if (i % 2 == 0) {
      echo = run_once(echo_command);
      host = run_once(host_command);
    } else {
      host = run_once(host_command);
      echo = run_once(echo_command);
    }
    if (!echo || !host) {
      std::fprintf(stderr, "a run failed or printed no figures (is this a test build?)\n");
      return 1;
    }
    if (i == 0) continue;
    echo_median.push_back(echo->median);
    echo_p99.push_back(echo->p99);
    host_median.push_back(host->median);
    host_p99.push_back(host->p99);
  }
  lumor::bench::report_figure("invoke round trip, median (vs bare script-message echo)", "ms", host_median,
                              echo_median, 1.3);
  lumor::bench::report_figure("invoke round trip, p99 (vs bare script-message echo)", "ms", host_p99, echo_p99, 1.3);
  return 0;
}
