// The Windows build has no libcurl or libsodium: its updater reads and holds its settings, and its
// check, download and install are not offered (the page's install information has no updater).
#include "framework/plugins/updater.hpp"

namespace lumor::fw {

struct UpdaterPlugin::State {
  UpdaterSettings settings;
};

UpdaterPlugin::UpdaterPlugin() : state_(std::make_shared<State>()) {}

const UpdaterSettings& UpdaterPlugin::settings() const { return state_->settings; }

Status UpdaterPlugin::initialize(const AppHandle&, const Json& settings) {
  auto read = read_updater_settings(settings);
  if (!read) return Error{read.error()};
  state_->settings = std::move(read).value();
  return {};
}

bool UpdaterPlugin::handle(std::string_view, Invoke&) { return false; }

}  // namespace lumor::fw
