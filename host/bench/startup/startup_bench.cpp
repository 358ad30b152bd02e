// Start-up of the real host against a bare web view window: to the first page script, to the first
// screen ready, and the memory of the process tree at ready, in interleaved pairs after a warm-up.
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "bench_figures.hpp"

extern char** environ;

namespace {

constexpr int warm_up_pairs = 2;
// The longest silence allowed, not the whole wait: wait_for_mark starts it anew after each read.
constexpr int mark_timeout_ms = 60'000;
constexpr int exit_timeout_ms = 20'000;

// The clock that print_mark stamps with, so a child's marks and this process's start time can be
// subtracted from each other.
long long monotonic_ns() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1'000'000'000LL + now.tv_nsec;
}

// Every process below `root`, found by walking the parent links of /proc.
std::vector<pid_t> process_tree(pid_t root) {
  // Parent to child, filled in one pass over /proc, so the tree can be walked without reading
  // /proc again.
  std::multimap<pid_t, pid_t> children;
  if (DIR* proc = opendir("/proc")) {
    while (dirent* entry = readdir(proc)) {
      pid_t pid = std::atoi(entry->d_name);
      // Names that are not numbers, such as "meminfo", give 0 here and are skipped.
      if (pid <= 0) continue;
      std::ifstream stat("/proc/" + std::string(entry->d_name) + "/stat");
      std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
      // The command name stands in parentheses and may hold spaces or ")" itself, so the fields
      // are counted from the last one: "12 (a) b) S 7" gives state S and parent 7.
      auto close = text.rfind(')');
      if (close == std::string::npos) continue;
      char state = 0;
      int parent = 0;
      if (std::sscanf(text.c_str() + close + 1, " %c %d", &state, &parent) == 2) children.emplace(parent, pid);
    }
    closedir(proc);
  }
  std::vector<pid_t> tree{root};
  // The list grows while it is walked, so an index is used; push_back may invalidate iterators.
  // With root 10, children 11 and 12, and 13 under 11, it becomes 10, 11, 12, 13.
  for (std::size_t i = 0; i < tree.size(); ++i) {
    auto [from, to] = children.equal_range(tree[i]);
    for (auto it = from; it != to; ++it) tree.push_back(it->second);
  }
  return tree;
}

// PSS divides each shared page among the processes that map it, so summing over the tree does not
// count shared memory several times. One process without a figure, perhaps ended since the tree
// was read, voids the whole sum rather than making it too small.
std::optional<double> pss_mib(const std::vector<pid_t>& tree) {
  long long total_kb = 0;
  for (pid_t pid : tree) {
    std::ifstream rollup("/proc/" + std::to_string(pid) + "/smaps_rollup");
    std::string line;
    bool found = false;
    while (std::getline(rollup, line))
      if (line.starts_with("Pss:")) {
        // atoll skips the blanks and stops at the unit: "Pss:    2048 kB" adds 2048, which is 2
        // MiB in the result.
        total_kb += std::atoll(line.c_str() + 4);
        found = true;
        break;
      }
    if (!found) return std::nullopt;
  }
  return static_cast<double>(total_kb) / 1024.0;
}

// A process that has ended but not been reaped yet counts as ended.
bool running(pid_t pid) {
  // For a process that is gone the file does not open, the text stays empty and the answer is
  // false.
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  auto close = text.rfind(')');
  return close != std::string::npos && close + 2 < text.size() && text[close + 2] != 'Z';
}

struct Run {
  std::map<std::string, double> marks_ms;  // from just before the spawn
  double pss_mib = 0;
};

// Owns one started process and this side's two pipe ends. The order is spawn, wait_for_mark as
// often as needed, then finish; after an early return the destructor kills and reaps what still
// runs.
class Child {
 public:
  ~Child() {
    if (in_ >= 0) close(in_);
    if (out_ >= 0) close(out_);
    // A reaped pid may already belong to another process, so it must not be signalled.
    if (pid_ > 0 && !reaped_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }

  bool spawn(const std::string& program) {
    int in[2], out[2];
    // The copies made by dup2 lose the close-on-exec flag, so the child keeps only its three
    // standard streams. If it inherited the write end of its own input, it would never see that
    // input end.
    if (pipe2(in, O_CLOEXEC) != 0) return false;
    if (pipe2(out, O_CLOEXEC) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    // Errors share the pipe with the marks, so tail() can show them when a run fails.
    posix_spawn_file_actions_adddup2(&actions, out[1], STDERR_FILENO);
    char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
    start_ns_ = monotonic_ns();
    int spawned = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(in[0]);
    // With this copy of the write end left open, reading out_ would never reach an end when the
    // child dies.
    close(out[1]);
    in_ = in[1];
    out_ = out[0];
    if (spawned != 0) pid_ = 0;
    return spawned == 0;
  }

  // Reads the output up to the mark; false on a time-out or an early end.
  bool wait_for_mark(const std::string& name, Run& run) {
    for (;;) {
      // Only whole lines are read; a line cut by the buffer's end waits at scanned_ until the rest
      // arrives.
      for (std::size_t end; (end = output_.find('\n', scanned_)) != std::string::npos; scanned_ = end + 1) {
        std::istringstream line(output_.substr(scanned_, end - scanned_));
        std::string word, mark;
        long long at = 0;
        // Other output fails the match and is passed over. A start at 5,000,000,000 ns and a mark
        // at 5,250,000,000 ns give 250 ms.
        if (line >> word >> mark >> at && word == "LUMOR_MARK") run.marks_ms[mark] = (at - start_ns_) / 1e6;
      }
      // Marks stay in the run between calls, so one that arrived together with its predecessor is
      // found without another read.
      if (run.marks_ms.contains(name)) return true;
      if (!read_some(mark_timeout_ms)) return false;
    }
  }

  // Closes the child's input and waits until it and every process it started have ended.
  bool finish(const std::vector<pid_t>& tree) {
    close(in_);
    in_ = -1;
    long long deadline = monotonic_ns() + exit_timeout_ms * 1'000'000LL;
    int status = 0;
    // Only the direct child can be waited for; the other processes are looked up in /proc.
    auto alive = [&](pid_t pid) { return pid == pid_ ? !reaped_ : running(pid); };
    while (std::any_of(tree.begin(), tree.end(), alive)) {
      if (monotonic_ns() > deadline) return false;
      // Draining goes on during shutdown so that a child still writing cannot block on a full
      // pipe. The sleep matters once the pipe is closed, when poll returns at once and the loop
      // would spin.
      if (!read_some(5)) usleep(5'000);
      if (!reaped_ && waitpid(pid_, &status, WNOHANG) == pid_) reaped_ = true;
    }
    // The tree includes the child itself, so the loop ends only after waitpid has filled in the
    // status. A signal or a nonzero exit code counts as failure.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }

  pid_t pid() const { return pid_; }
  std::string tail() const { return output_.substr(output_.size() > 2000 ? output_.size() - 2000 : 0); }

 private:
  bool read_some(int timeout_ms) {
    pollfd fd{out_, POLLIN, 0};
    if (poll(&fd, 1, timeout_ms) <= 0) return false;
    char buffer[4096];
    ssize_t n = read(out_, buffer, sizeof buffer);
    // A time-out, an error and the end of the output all give false; callers cannot tell them
    // apart.
    if (n <= 0) return false;
    output_.append(buffer, static_cast<std::size_t>(n));
    return true;
  }

  pid_t pid_ = 0;
  bool reaped_ = false;
  int in_ = -1;
  int out_ = -1;
  long long start_ns_ = 0;
  std::string output_;
  // Offset in output_ just past the last line read for marks.
  std::size_t scanned_ = 0;
};

// One start of a program, measured at its last mark.
std::optional<Run> run_once(const std::string& program, const std::vector<std::string>& marks) {
  Child child;
  Run run;
  if (!child.spawn(program)) {
    std::fprintf(stderr, "cannot start %s\n", program.c_str());
    return std::nullopt;
  }
  for (const auto& mark : marks)
    if (!child.wait_for_mark(mark, run)) {
      std::fprintf(stderr, "%s printed no mark \"%s\"; its output ended with:\n%s\n", program.c_str(), mark.c_str(),
                   child.tail().c_str());
      return std::nullopt;
    }
  // Taken while everything still runs: once the child has ended, its descendants get another
  // parent and could no longer be found from its pid.
  auto tree = process_tree(child.pid());
  auto pss = pss_mib(tree);
  if (!pss) {
    std::fprintf(stderr, "cannot read the memory of %s's processes\n", program.c_str());
    return std::nullopt;
  }
  run.pss_mib = *pss;
  if (!child.finish(tree)) {
    std::fprintf(stderr, "%s did not end cleanly; its output ended with:\n%s\n", program.c_str(), child.tail().c_str());
    return std::nullopt;
  }
  return run;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s HOST BASELINE [PAIRS]\n", argv[0]);
    return 2;
  }
  const std::string host = argv[1], baseline = argv[2];
  // Text that is no number gives 0 and is refused by the check below.
  const int pairs = argc > 3 ? std::atoi(argv[3]) : 30;
  if (pairs < 2) {
    std::fprintf(stderr, "PAIRS must be at least 2\n");
    return 2;
  }
  std::printf("startup: %d pairs after %d warm-up pairs, each pair in turn led by the host or the bare window; "
              "every host start after the first finds the user data folders of the one before (a warm second "
              "start)\n",
              pairs, warm_up_pairs);
  std::fflush(stdout);
  std::vector<double> host_script, host_ready, host_pss, bare_script, bare_pss;
  for (int i = 0; i < warm_up_pairs + pairs; ++i) {
    std::optional<Run> ours, bare;
    auto run_host = [&] { ours = run_once(host, {"script", "ready"}); };
    auto run_bare = [&] { bare = run_once(baseline, {"script"}); };
    // Taking turns at going first keeps either program from always gaining by what the other left
    // in the system's caches. If the first run fails, the second is not started.
    if (i % 2 == 0) {
      run_host();
      if (ours) run_bare();
    } else {
      run_bare();
      if (bare) run_host();
    }
    if (!ours || !bare) return 1;
    if (i < warm_up_pairs) continue;
    host_script.push_back(ours->marks_ms["script"]);
    host_ready.push_back(ours->marks_ms["ready"]);
    host_pss.push_back(ours->pss_mib);
    bare_script.push_back(bare->marks_ms["script"]);
    bare_pss.push_back(bare->pss_mib);
  }
  using lumor::bench::report_figure;
  report_figure("start → first page script (vs bare web view window)", "ms", host_script, bare_script, 1.10);
  // The bare window prints no "ready" mark, so its first script serves as the base here too.
  report_figure("start → first screen ready (vs the bare window's first script)", "ms", host_ready, bare_script, 1.20);
  report_figure("process-tree PSS at ready (vs bare web view window)", "MiB", host_pss, bare_pss, 1.15);
  return 0;
}
