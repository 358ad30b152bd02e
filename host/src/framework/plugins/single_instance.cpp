#include "framework/plugins/single_instance.hpp"

#include <fcntl.h>
#include <poll.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <system_error>

#include "framework/app_core.hpp"
#include "framework/plugins/handover.hpp"

namespace lumor::fw {
namespace {

using Clock = std::chrono::steady_clock;

// How long a second launch waits for a running instance that holds the lock but does not listen
// yet (it is starting), and how long the running instance waits for one launch's message.
constexpr auto handover_wait = std::chrono::seconds(5);
constexpr auto message_wait = std::chrono::seconds(2);
constexpr std::size_t message_limit = 1 << 20;

// The command line of this process, read back from the system.
std::vector<std::string> own_arguments() {
  std::vector<std::string> args;
  FILE* file = std::fopen("/proc/self/cmdline", "rb");
  if (!file) return args;
  std::string current;
  for (int c; (c = std::fgetc(file)) != EOF;) {
    if (c == 0) args.push_back(std::exchange(current, {}));
    else current.push_back(static_cast<char>(c));
  }
  std::fclose(file);
  return args;
}

// A folder that is ours alone: no link, owned by this user, closed to everyone else.
bool is_private_folder(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() &&
         (info.st_mode & 077) == 0;
}

std::string user_cache_folder() {
  if (const char* cache = std::getenv("XDG_CACHE_HOME"); cache && cache[0] == '/') return cache;
  if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.cache";
  const passwd* user = ::getpwuid(::geteuid());
  return user && user->pw_dir ? std::string(user->pw_dir) + "/.cache" : std::string();
}

bool address_of(const std::string& path, sockaddr_un& address) {
  if (path.size() >= sizeof(address.sun_path)) return false;
  address = {};
  address.sun_family = AF_UNIX;
  path.copy(address.sun_path, sizeof(address.sun_path) - 1);
  return true;
}

bool write_all(int fd, const std::string& text) {
  for (std::size_t sent = 0; sent < text.size();) {
    auto n = ::send(fd, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return false;
    sent += static_cast<std::size_t>(n);
  }
  return true;
}

// Gives the running instance this launch's arguments; false when nobody took them.
bool hand_over(const sockaddr_un& address) {
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  // Bounds the connect (a full backlog) and the send alike.
  timeval limit{1, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
  std::error_code ignored;
  bool given = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
               write_all(fd, handover_text({own_arguments(), std::filesystem::current_path(ignored).string()}));
  ::close(fd);
  return given;
}

// One launch's whole message, or nothing when it does not end within the wait.
std::optional<std::string> read_message(int fd) {
  const auto deadline = Clock::now() + message_wait;
  std::string text;
  char buffer[4096];
  while (text.size() < message_limit) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    pollfd ready{fd, POLLIN, 0};
    if (left <= 0 || ::poll(&ready, 1, static_cast<int>(left)) <= 0) return std::nullopt;
    auto n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n < 0) return std::nullopt;
    if (n == 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  return text;
}

void deliver(const std::string& text, const std::weak_ptr<AppCore>& core, const SecondInstanceCallback& callback) {
  auto handover = read_handover(text);
  auto alive = core.lock();
  if (!alive || !callback) return;
  AppHandle app(alive);
  app.run_on_main([app, callback, handover = std::move(handover)]() mutable {
    callback(app, std::move(handover.args), std::move(handover.cwd));
  });
}

}  // namespace

Result<std::string> single_instance_socket_path(const std::string& identifier) {
  std::string folder;
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime && is_private_folder(runtime)) {
    folder = runtime;
  } else {
    auto cache = user_cache_folder();
    if (cache.empty()) return Error{"no folder of this user for the instance socket"};
    std::error_code ignored;
    std::filesystem::create_directories(cache, ignored);
    folder = cache + "/" + identifier + "-runtime";
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return Error{"cannot create " + folder};
    if (!is_private_folder(folder)) return Error{folder + " is not a private folder of this user"};
  }
  return folder + "/" + identifier + ".instance";
}

Status SingleInstancePlugin::before_start(const AppConfig& config) {
  auto path = single_instance_socket_path(config.identity.identifier);
  if (!path) return Error{"single-instance: " + path.error()};
  socket_path_ = path.value();
  sockaddr_un address{};
  if (!address_of(socket_path_, address)) return Error{"single-instance: the path is too long: " + socket_path_};

  std::string lock_path = socket_path_ + ".lock";
  lock_ = ::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (lock_ < 0) return Error{"single-instance: cannot open " + lock_path};
  const auto deadline = Clock::now() + handover_wait;
  while (::flock(lock_, LOCK_EX | LOCK_NB) != 0) {
    if (hand_over(address)) std::exit(0);
    if (Clock::now() > deadline) return Error{"single-instance: the running instance does not answer"};
    ::usleep(20'000);
  }

  // The lock is ours: a socket file still there was left by an instance that has ended.
  ::unlink(socket_path_.c_str());
  listener_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listener_, 16) != 0)
    return Error{"single-instance: cannot listen on " + socket_path_};
  if (::pipe2(stop_, O_CLOEXEC) != 0) return Error{"single-instance: cannot create a pipe"};
  return {};
}

Status SingleInstancePlugin::initialize(const AppHandle& app, const Json&) {
  if (listener_ < 0) return Error{"single-instance: not started before the app"};
  // A weak reference: the app owns this plugin, which joins the thread when it goes.
  std::weak_ptr<AppCore> core = app.core().weak_from_this();
  acceptor_ = std::thread([listener = listener_, stop = stop_[0], core, callback = callback_] {
    for (;;) {
      pollfd ready[2] = {{listener, POLLIN, 0}, {stop, POLLIN, 0}};
      if (::poll(ready, 2, -1) < 0) {
        if (errno == EINTR) continue;
        return;
      }
      if (ready[1].revents) return;
      int peer = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
      if (peer < 0) {
        // Out of descriptors, say: the launch waits in the backlog rather than this loop spinning.
        if (errno != EINTR && errno != ECONNABORTED) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        continue;
      }
      // Each launch is read on its own, so one that never finishes holds up no other.
      try {
        std::thread([peer, core, callback] {
          auto text = read_message(peer);
          ::close(peer);
          if (text) deliver(*text, core, callback);
        }).detach();
      } catch (const std::system_error&) {
        ::close(peer);
      }
    }
  });
  return {};
}

SingleInstancePlugin::~SingleInstancePlugin() {
  if (acceptor_.joinable()) {
    char stop = 0;
    (void)::write(stop_[1], &stop, 1);
    acceptor_.join();
  }
  for (int fd : {stop_[0], stop_[1]})
    if (fd >= 0) ::close(fd);
  if (listener_ >= 0) {
    ::unlink(socket_path_.c_str());
    ::close(listener_);
  }
  if (lock_ >= 0) ::close(lock_);
}

}  // namespace lumor::fw
