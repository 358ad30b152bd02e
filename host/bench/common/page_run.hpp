// Runs a window program to its end and reads the one figure record its page printed on the console.
#pragma once

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

extern char** environ;

namespace lumor::bench {

// The text after `marker` up to the end of its line, if the program ended well and printed it.
inline std::optional<std::string> run_page(std::vector<std::string> command, const std::string& marker) {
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
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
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
  const auto at = output.find(marker);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || at == std::string::npos) return std::nullopt;
  const auto start = at + marker.size();
  return output.substr(start, output.find('\n', start) - start);
}

// Runs both commands in pairs after one warm-up pair, each pair alternating which goes first, and
// keeps what `read` makes of each run. False when a run failed or printed no figures.
template <typename Figures, typename Read>
bool run_in_pairs(int pairs, const std::vector<std::string>& ours, const std::vector<std::string>& baseline,
                  Read read, std::vector<Figures>& our_figures, std::vector<Figures>& baseline_figures) {
  for (int i = 0; i <= pairs; ++i) {
    std::optional<Figures> a, b;
    if (i % 2 == 0) {
      b = read(baseline);
      a = read(ours);
    } else {
      a = read(ours);
      b = read(baseline);
    }
    if (!a || !b) return false;
    if (i == 0) continue;
    our_figures.push_back(*a);
    baseline_figures.push_back(*b);
  }
  return true;
}

// One figure of every run.
template <typename Figures>
std::vector<double> figure_of(const std::vector<Figures>& runs, double Figures::*figure) {
  std::vector<double> values;
  for (const auto& run : runs) values.push_back(run.*figure);
  return values;
}

}  // namespace lumor::bench
