// Start-up to the page's first script: the real host against a bare web view window, in turns.
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

extern char** environ;

namespace {

double run_once(const std::string& program) {
  auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
  if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s HOST BASELINE [RUNS]\n", argv[0]);
    return 2;
  }
  int runs = argc > 3 ? std::atoi(argv[3]) : 15;
  std::vector<double> host, baseline;
  for (int i = 0; i < runs; ++i) {
    double b = run_once(argv[2]);
    double h = run_once(argv[1]);
    if (b < 0 || h < 0) {
      std::fprintf(stderr, "a run failed\n");
      return 1;
    }
    baseline.push_back(b);
    host.push_back(h);
  }
  double ratio = median(host) / median(baseline);
  std::printf("start-up to first script: host %.1f ms, bare web view window %.1f ms (medians of %d); ratio %.2fx "
              "(target within 1.2x: %s)\n",
              median(host), median(baseline), runs, ratio, ratio <= 1.2 ? "met" : "missed");
  return 0;
}
