#include "framework/plugins/updater.hpp"

namespace lumor::fw {

Result<UpdaterSettings> read_updater_settings(const Json& settings) {
  if (!settings.is_object()) return Error{"updater: missing plugin settings"};
  UpdaterSettings read;
  auto endpoints = settings.find("endpoints");
  if (endpoints == settings.end() || !endpoints->is_array() || endpoints->empty())
    return Error{"updater: `endpoints` must list at least one address"};
  for (const auto& endpoint : *endpoints) {
    if (!endpoint.is_string() || !endpoint.get_ref<const std::string&>().starts_with("https://"))
      return Error{"updater: every endpoint must be an https address"};
    read.endpoints.push_back(endpoint.get<std::string>());
  }
  auto pubkey = settings.find("pubkey");
  if (pubkey == settings.end() || !pubkey->is_string()) return Error{"updater: `pubkey` must be a text"};
  read.pubkey = pubkey->get<std::string>();
  read.install_mode = "passive";
  if (auto windows = settings.find("windows"); windows != settings.end()) {
    if (!windows->is_object()) return Error{"updater: `windows` must be an object"};
    auto mode = windows->value("installMode", Json("passive"));
    if (!mode.is_string() || (mode != "passive" && mode != "basicUi" && mode != "quiet"))
      return Error{"updater: unknown `windows.installMode`"};
    read.install_mode = mode.get<std::string>();
  }
  return read;
}

Status UpdaterPlugin::initialize(const AppHandle&, const Json& settings) {
  auto read = read_updater_settings(settings);
  if (!read) return Error{read.error()};
  settings_ = std::move(read).value();
  return {};
}

}  // namespace lumor::fw
