// Invoke round trips timed inside the page: the real host against a bare script-message echo
// window, in turns, each run printing its figures on the page's console.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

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

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: %s HOST ECHO-WINDOW LOOP-SCRIPT [RUNS]\n", argv[0]);
    return 2;
  }
  int runs = argc > 4 ? std::atoi(argv[4]) : 3;
  std::vector<double> host_median, host_p99, echo_median, echo_p99;
  for (int i = 0; i < runs; ++i) {
    auto echo = run_once({argv[2], argv[3]});
    auto host = run_once({argv[1]});
    if (!echo || !host) {
      std::fprintf(stderr, "a run failed or printed no figures (is this a test build?)\n");
      return 1;
    }
    echo_median.push_back(echo->median);
    echo_p99.push_back(echo->p99);
    host_median.push_back(host->median);
    host_p99.push_back(host->p99);
  }
  double ratio = median(host_median) / median(echo_median);
  double ratio_p99 = median(host_p99) / median(echo_p99);
  std::printf("invoke round trip (fullscreen_get), medians of %d runs:\n"
              "  host      median %.3f ms, p99 %.3f ms\n"
              "  bare echo median %.3f ms, p99 %.3f ms\n"
              "  ratio     median %.2fx, p99 %.2fx (target within 1.3x: %s)\n",
              runs, median(host_median), median(host_p99), median(echo_median), median(echo_p99), ratio, ratio_p99,
              ratio <= 1.3 && ratio_p99 <= 1.3 ? "met" : "missed");
  return 0;
}
