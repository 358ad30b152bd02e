// The single-instance plugin between real processes: each launch is a run of the launch program.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

// One started process with the test's ends of its two pipes. Copies share the same descriptor
// numbers, so exit_code should be called once for each process.
struct Launch {
  pid_t pid = -1;
  int input = -1;   // its standard input: closing it ends a running instance
  int output = -1;  // its standard output
  // Bytes read beyond the last line returned; the next call of next_line looks here first.
  std::string buffered;
};

// Environment overrides: a value, or nothing to remove the variable.
using Env = std::map<std::string, std::optional<std::string>>;

// Runs the launch program with the inherited environment changed by env. An overridden variable is
// left out of the inherited entries and added again only if it has a value, so the child never
// sees it twice.
Launch start(const std::vector<std::string>& args, const Env& env) {
  std::vector<std::string> argv_text = {LAUNCH_PROGRAM};
  argv_text.insert(argv_text.end(), args.begin(), args.end());
  std::vector<std::string> env_text;
  for (char** entry = environ; *entry; ++entry) {
    std::string text(*entry);
    // For "HOME=/root" the compared name is "HOME".
    if (!env.count(text.substr(0, text.find('=')))) env_text.push_back(text);
  }
  for (const auto& [name, value] : env)
    if (value) env_text.push_back(name + "=" + *value);
  // These arrays point into the strings above, which must stay unchanged until execve has read
  // them.
  std::vector<char*> argv, envp;
  for (auto& a : argv_text) argv.push_back(a.data());
  for (auto& e : env_text) envp.push_back(e.data());
  argv.push_back(nullptr);
  envp.push_back(nullptr);

  int in[2], out[2];
  // Without O_CLOEXEC a later launch would inherit the write end of an earlier one's input, and
  // closing it here would no longer give that process an end of file. dup2 leaves the flag off
  // descriptors 0 and 1.
  if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) return {};
  pid_t pid = ::fork();
  // If execve fails, _exit ends the child at once, so it neither runs on in the test nor flushes
  // copied buffers.
  if (pid == 0) {
    ::dup2(in[0], 0);
    ::dup2(out[1], 1);
    ::execve(argv[0], argv.data(), envp.data());
    ::_exit(127);
  }
  ::close(in[0]);
  ::close(out[1]);
  return {pid, in[1], out[0], {}};
}

// The next line it prints; nothing when it ends or prints none in time.
std::optional<std::string> next_line(Launch& launch, std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    // Checked before reading, because one read may have brought several lines.
    if (auto end = launch.buffered.find('\n'); end != std::string::npos) {
      std::string line = launch.buffered.substr(0, end);
      launch.buffered.erase(0, end + 1);
      return line;
    }
    // Computed anew each round, so output that trickles in without a newline can't stretch the
    // timeout.
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    pollfd ready{launch.output, POLLIN, 0};
    if (left <= 0 || ::poll(&ready, 1, static_cast<int>(left)) <= 0) return std::nullopt;
    char chunk[256];
    auto n = ::read(launch.output, chunk, sizeof chunk);
    // Zero means the write end is closed; an unfinished line stays in the buffer and isn't
    // returned.
    if (n <= 0) return std::nullopt;
    launch.buffered.append(chunk, static_cast<std::size_t>(n));
  }
}

// Its exit code, or nothing when it still runs after the timeout (it is then killed).
std::optional<int> exit_code(Launch& launch, std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  int status = 0;
  // WNOHANG gives 0 while the child still runs.
  while (::waitpid(launch.pid, &status, WNOHANG) == 0) {
    if (Clock::now() > deadline) {
      ::kill(launch.pid, SIGKILL);
      ::waitpid(launch.pid, &status, 0);
      return std::nullopt;
    }
    std::this_thread::sleep_for(5ms);
  }
  ::close(launch.input);
  ::close(launch.output);
  // A death by signal maps to 128 plus its number, such as 139 for signal 11, so it can't pass for
  // a clean 0.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Closing the input gives the launch program's reader thread its end of file, upon which it asks
// the app to exit with 0.
std::optional<int> stop(Launch& launch) {
  ::close(launch.input);
  // exit_code closes this field again; -1 keeps it from closing a descriptor that has since taken
  // the old number.
  launch.input = -1;
  return exit_code(launch, 5s);
}

// The path of the Unix socket the process listens on, as the system reports it.
std::string listening_path(pid_t pid) {
  std::set<std::string> inodes;
  for (const auto& fd : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd")) {
    std::error_code error;
    auto target = fs::read_symlink(fd.path(), error).string();
    // "socket:[12345]" has 14 characters: skipping 8 and taking 14 - 9 = 5 leaves "12345".
    if (target.starts_with("socket:[")) inodes.insert(target.substr(8, target.size() - 9));
  }
  std::ifstream table("/proc/net/unix");
  std::string line;
  // The first line of the table holds the column titles.
  std::getline(table, line);
  while (std::getline(table, line)) {
    std::istringstream fields(line);
    std::string num, refs, protocol, flags, type, state, inode, path;
    fields >> num >> refs >> protocol >> flags >> type >> state >> inode >> path;
    // This flag marks a socket that accepts connections; accepted ones can show the same path
    // without it.
    if (flags == "00010000" && inodes.count(inode) && !path.empty()) return path;
  }
  return {};
}

class SingleInstance : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/lumor-instance-test.XXXXXX";
    // mkdtemp writes the chosen name into the array, so a string literal wouldn't do.
    ASSERT_TRUE(::mkdtemp(pattern));
    root = pattern;
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(root, ignored);
  }
  // A fresh runtime folder as the system makes one: the user's alone.
  std::string private_folder(const std::string& name) {
    auto folder = root / name;
    fs::create_directories(folder);
    // Replacing sets the mode to 0700 whatever the umask left.
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace);
    return folder;
  }
  Env env_with_runtime(const std::string& name) {
    return {{"XDG_RUNTIME_DIR", private_folder(name)}, {"XDG_CACHE_HOME", (root / "cache").string()}};
  }

  fs::path root;
};

TEST_F(SingleInstance, OfLaunchesAtOnceExactlyOneRunsAndTheOthersHandOver) {
  constexpr int rounds = 10, launches = 8;
  for (int round = 0; round < rounds; ++round) {
    auto env = env_with_runtime("round" + std::to_string(round));
    std::vector<Launch> all;
    // All are started before any output is read, so they compete for the same folder.
    for (int i = 0; i < launches; ++i) all.push_back(start({"launch" + std::to_string(i)}, env));
    std::vector<Launch*> running;
    int handed_over = 0;
    for (auto& launch : all) {
      // A launch that hands over prints nothing, so its closed output gives no line and the
      // comparison is false. Of 8 launches, 1 should land in running and 7 be counted.
      if (next_line(launch, 10s) == "running") {
        running.push_back(&launch);
        continue;
      }
      EXPECT_EQ(exit_code(launch, 10s), 0) << "round " << round;
      ++handed_over;
    }
    EXPECT_EQ(running.size(), 1u) << "round " << round;
    EXPECT_EQ(handed_over, launches - 1) << "round " << round;
    int delivered = 0;
    for (auto* launch : running)
      while (auto line = next_line(*launch, 3s)) delivered += line->starts_with("handover launch");
    EXPECT_EQ(delivered, launches - 1) << "round " << round;
    for (auto* launch : running) EXPECT_EQ(stop(*launch), 0);
    if (HasFailure()) break;
  }
}

TEST_F(SingleInstance, APeerThatNeverFinishesHoldsUpNoLaterLaunch) {
  auto env = env_with_runtime("runtime");
  Launch first = start({"first"}, env);
  ASSERT_EQ(next_line(first, 10s), "running");
  auto path = listening_path(first.pid);
  ASSERT_FALSE(path.empty());

  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The structure starts zeroed and the copy leaves the last byte alone, so the path stays
  // terminated.
  path.copy(address.sun_path, sizeof(address.sun_path) - 1);
  // Connects and then sends nothing, staying open while the second launch hands over.
  int silent = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_EQ(::connect(silent, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

  Launch second = start({"--open", "zaloha.json"}, env);
  EXPECT_EQ(exit_code(second, 5s), 0);
  EXPECT_EQ(next_line(first, 4s), "handover --open zaloha.json");
  ::close(silent);
  EXPECT_EQ(stop(first), 0);
}

// Wherever the running instance listens, no other user can reach the socket or put one there.
TEST_F(SingleInstance, ListensOnlyInAFolderOfThisUserAlone) {
  auto shared = root / "shared";
  fs::create_directories(shared);
  fs::permissions(shared, fs::perms::all | fs::perms::sticky_bit, fs::perm_options::replace);
  const auto own = private_folder("runtime");
  struct Case {
    const char* name;
    std::optional<std::string> runtime;
  };
  for (const auto& [name, runtime] : std::vector<Case>{{"no runtime folder", std::nullopt},
                                                       {"a runtime folder open to all", shared.string()},
                                                       {"a private runtime folder", own}}) {
    SCOPED_TRACE(name);
    Env env = {{"XDG_RUNTIME_DIR", runtime}, {"XDG_CACHE_HOME", (root / "cache").string()}};
    Launch first = start({"first"}, env);
    ASSERT_EQ(next_line(first, 10s), "running");
    fs::path path = listening_path(first.pid);
    struct stat folder {};
    // lstat doesn't follow links, so a symbolic link in place of the folder fails the directory
    // check.
    ASSERT_EQ(::lstat(path.parent_path().c_str(), &folder), 0) << path;
    EXPECT_TRUE(S_ISDIR(folder.st_mode)) << path;
    EXPECT_EQ(folder.st_uid, ::geteuid()) << path;
    // Masks the group and other bits: 0700 gives 0, while 0755 would give 055.
    EXPECT_EQ(folder.st_mode & 077, 0u) << path;
    if (runtime == own) EXPECT_EQ(path.parent_path(), own);

    Launch second = start({"second"}, env);
    EXPECT_EQ(exit_code(second, 5s), 0);
    EXPECT_EQ(next_line(first, 4s), "handover second");
    EXPECT_EQ(stop(first), 0);
  }
}

}  // namespace
