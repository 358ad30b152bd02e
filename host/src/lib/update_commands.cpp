#include "lib/update_commands.hpp"

#include "framework/args.hpp"
#include "framework/config.hpp"
#include "lib/flags.hpp"
#include "lib/install_info.hpp"

namespace lumor {
namespace {

// The platform this build targets.
#if defined(_WIN32)
constexpr const char* target_os = "windows";
#else
constexpr const char* target_os = "linux";
#endif
#if defined(__x86_64__) || defined(_M_X64)
constexpr const char* target_arch = "x86_64";
#elif defined(__aarch64__) || defined(_M_ARM64)
constexpr const char* target_arch = "aarch64";
#else
constexpr const char* target_arch = "unknown";
#endif

}  // namespace

// PlatformInfo: {"os":…,"arch":…,"version":…}
void platform_info(fw::Invoke& call) {
  call.responder.resolve(
      Json{{"os", target_os}, {"arch", target_arch}, {"version", call.app.config().identity.version}});
}

// Computed afresh each time: an installation can move or its policy change while the program runs.
void install_info(fw::Invoke& call) {
  call.responder.resolve(install_info_json(decide_install_info(gather_install_facts())));
}

void update_install_on_close(fw::Invoke& call) {
  auto on = fw::required_arg<bool>(call, "on");
  if (!on) return;
  INSTALL_ON_CLOSE.exchange(*on);
  call.responder.resolve(nullptr);
}

void update_close_now(fw::Invoke& call) {
  call.app.exit(0);
  call.responder.resolve(nullptr);
}

}  // namespace lumor
