#pragma once
// Update check, download and install for the page; settings come from the "updater" section.
#include <string>
#include <vector>

#include "framework/plugin.hpp"

namespace lumor::fw {

struct UpdaterSettings {
  std::vector<std::string> endpoints;
  std::string pubkey;
  std::string install_mode;
};

// The settings, or the reason they cannot be used.
Result<UpdaterSettings> read_updater_settings(const Json& settings);

class UpdaterPlugin : public Plugin {
 public:
  std::string_view name() const override { return "updater"; }
  Status initialize(const AppHandle& app, const Json& settings) override;
  const UpdaterSettings& settings() const { return settings_; }

 private:
  UpdaterSettings settings_;
};

}  // namespace lumor::fw
