#pragma once
// Update check, download and install for the page; settings come from the "updater" section.
//   check                 -> {version, currentVersion, date, notes} of a newer release, or null
//   download              {onEvent?}: the event named by onEvent carries {kind:"start", total?},
//                         {kind:"progress", chunk} and {kind:"done"}; the checked package is held
//   install               {restartAfterInstall?}: puts the held package in place and ends the app
//   download_and_install  both, with the arguments of both
#include <memory>
#include <string>
#include <vector>

#include "framework/plugin.hpp"

namespace lumor::fw {

struct UpdaterSettings {
  std::vector<std::string> endpoints;
  std::string pubkey;  // empty when the build has no key: nothing can be installed
  std::string install_mode;
};

// The settings, or the reason they cannot be used.
Result<UpdaterSettings> read_updater_settings(const Json& settings);

class UpdaterPlugin : public Plugin {
 public:
  UpdaterPlugin();
  std::string_view name() const override { return "updater"; }
  Status initialize(const AppHandle& app, const Json& settings) override;
  bool handle(std::string_view command, Invoke& call) override;
  const UpdaterSettings& settings() const;

  struct State;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace lumor::fw
