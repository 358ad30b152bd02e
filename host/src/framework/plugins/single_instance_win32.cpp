#include "framework/plugins/single_instance.hpp"

#include <windows.h>
#include <shellapi.h>

#include <cstdlib>
#include <filesystem>
#include <thread>

#include "framework/app_core.hpp"
#include "framework/plugins/handover.hpp"

namespace lumor::fw {
namespace {

// What the instance sends itself to end its serving thread; no handover reads like it.
constexpr std::string_view stop_message = "stop";

std::wstring wide(const std::string& utf8) { return std::filesystem::path(std::u8string(utf8.begin(), utf8.end())).wstring(); }
std::string utf8(const std::wstring& text) {
  const auto bytes = std::filesystem::path(text).u8string();
  return std::string(bytes.begin(), bytes.end());
}

std::vector<std::string> own_arguments() {
  std::vector<std::string> args;
  int count = 0;
  if (wchar_t** list = CommandLineToArgvW(GetCommandLineW(), &count)) {
    for (int i = 0; i < count; ++i) args.push_back(utf8(list[i]));
    LocalFree(list);
  }
  return args;
}

std::string read_message(HANDLE pipe) {
  std::string text;
  char buffer[4096];
  DWORD got = 0;
  while (text.size() < (1 << 20) && ReadFile(pipe, buffer, sizeof buffer, &got, nullptr) && got > 0) text.append(buffer, got);
  return text;
}

// The handover's last step on the running side: the one thread that owns the pipe and calls back.
void serve(HANDLE pipe, AppHandle app, SecondInstanceCallback callback) {
  for (;;) {
    if (!ConnectNamedPipe(pipe, nullptr) && GetLastError() != ERROR_PIPE_CONNECTED) break;
    const auto text = read_message(pipe);
    DisconnectNamedPipe(pipe);
    if (text == stop_message) break;
    auto handover = read_handover(text);
    app.run_on_main([app, callback, handover = std::move(handover)]() mutable {
      if (callback) callback(app, std::move(handover.args), std::move(handover.cwd));
    });
  }
  CloseHandle(pipe);
}

bool send_message(const std::wstring& name, std::string_view text, bool allow_foreground) {
  HANDLE pipe = CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  if (pipe == INVALID_HANDLE_VALUE) return false;
  if (allow_foreground) {
    ULONG server = 0;
    if (GetNamedPipeServerProcessId(pipe, &server)) AllowSetForegroundWindow(server);
  }
  DWORD written = 0;
  WriteFile(pipe, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  CloseHandle(pipe);
  return true;
}

}  // namespace

// A named pipe per identifier and user: pipes are machine-wide, so the user's name keeps users apart.
Result<std::string> single_instance_socket_path(const std::string& identifier) {
  wchar_t user[256 + 1];
  DWORD length = static_cast<DWORD>(std::size(user));
  std::string name = R"(\\.\pipe\)" + identifier;
  if (GetUserNameW(user, &length)) name += "-" + utf8(user);
  return name;
}

Status SingleInstancePlugin::before_start(const AppConfig& config) {
  socket_path_ = single_instance_socket_path(config.identity.identifier).value();
  const auto name = wide(socket_path_);
  std::error_code ignored;
  const auto handover = handover_text({own_arguments(), utf8(std::filesystem::current_path(ignored).wstring())});
  // A pipe that is busy with another launch still means a running instance.
  for (int attempt = 0; attempt < 50; ++attempt) {
    if (send_message(name, handover, true)) std::exit(0);
    if (GetLastError() != ERROR_PIPE_BUSY) break;
    WaitNamedPipeW(name.c_str(), 100);
  }
  return {};
}

Status SingleInstancePlugin::initialize(const AppHandle& app, const Json&) {
  HANDLE pipe = CreateNamedPipeW(wide(socket_path_).c_str(), PIPE_ACCESS_INBOUND | FILE_FLAG_FIRST_PIPE_INSTANCE,
                                 PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS, 1, 0,
                                 1 << 16, 0, nullptr);
  if (pipe == INVALID_HANDLE_VALUE) return Error{"single-instance: cannot listen on " + socket_path_};
  listener_ = 0;  // listening; the pipe itself belongs to the serving thread
  acceptor_ = std::thread(serve, pipe, app, callback_);
  return {};
}

// Frees the name for the next instance of this process (tests build many apps one after another).
SingleInstancePlugin::~SingleInstancePlugin() {
  if (listener_ >= 0) send_message(wide(socket_path_), stop_message, false);
  if (acceptor_.joinable()) acceptor_.join();
}

}  // namespace lumor::fw
