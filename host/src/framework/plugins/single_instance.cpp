#include "framework/plugins/single_instance.hpp"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <thread>

#include "framework/app_core.hpp"
#include "framework/plugins/handover.hpp"

namespace lumor::fw {
namespace {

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

sockaddr_un address_of(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  path.copy(address.sun_path, sizeof(address.sun_path) - 1);
  return address;
}

bool write_all(int fd, const std::string& text) {
  for (std::size_t sent = 0; sent < text.size();) {
    auto n = ::send(fd, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return false;
    sent += static_cast<std::size_t>(n);
  }
  return true;
}

std::string read_all(int fd) {
  std::string text;
  char buffer[4096];
  for (ssize_t n; (n = ::recv(fd, buffer, sizeof buffer, 0)) > 0 && text.size() < (1 << 20);) text.append(buffer, n);
  return text;
}

}  // namespace

std::string single_instance_socket_path(const std::string& identifier) {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  std::filesystem::path folder = runtime && *runtime ? runtime : std::filesystem::temp_directory_path();
  std::string name = identifier + ".instance";
  if (!(runtime && *runtime)) name = identifier + "-" + std::to_string(::getuid()) + ".instance";
  return (folder / name).string();
}

Status SingleInstancePlugin::initialize(const AppHandle& app, const Json&) {
  socket_path_ = single_instance_socket_path(app.config().identity.identifier);
  auto address = address_of(socket_path_);

  int client = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (client < 0) return Error{"single-instance: cannot create a socket"};
  if (::connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
    std::error_code ignored;
    write_all(client, handover_text({own_arguments(), std::filesystem::current_path(ignored).string()}));
    ::close(client);
    std::exit(0);
  }
  ::close(client);

  // Nobody answered: a socket file left by a crashed instance is stale.
  ::unlink(socket_path_.c_str());
  listener_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listener_, 8) != 0)
    return Error{"single-instance: cannot listen on " + socket_path_};

  std::thread([fd = listener_, app, callback = callback_] {
    for (;;) {
      int peer = ::accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
      if (peer < 0) {
        if (errno == EINTR) continue;
        return;
      }
      auto handover = read_handover(read_all(peer));
      ::close(peer);
      app.run_on_main([app, callback, handover = std::move(handover)]() mutable {
        if (callback) callback(app, std::move(handover.args), std::move(handover.cwd));
      });
    }
  }).detach();
  return {};
}

SingleInstancePlugin::~SingleInstancePlugin() {
  if (listener_ >= 0) ::unlink(socket_path_.c_str());
}

}  // namespace lumor::fw
