/*
 * Reads the updater's settings and fixes at build time which transport is allowed. Each value is
 * checked while it is read, so a bad endpoint, key or install mode fails here and not at the first
 * update.
 */
#include "framework/plugins/updater.hpp"
#include "framework/plugins/updater_feed.hpp"
#include "framework/plugins/updater_signature.hpp"

namespace lumor::fw {

Transport build_transport() {
#ifdef LUMOR_UPDATER_LOOPBACK_HTTP
  return Transport::loopback_http_too;
#else
  return Transport::https_only;
#endif
}

Result<UpdaterSettings> read_updater_settings(const Json& settings) {
  if (!settings.is_object()) return Error{"updater: missing plugin settings"};
  UpdaterSettings read;
  auto endpoints = settings.find("endpoints");
  if (endpoints == settings.end() || !endpoints->is_array() || endpoints->empty())
    return Error{"updater: `endpoints` must list at least one address"};
  for (const auto& endpoint : *endpoints) {
    // The type is tested first because get_ref throws on anything but a string. One bad endpoint
    // refuses the whole list.
    if (!endpoint.is_string() || !check_address(endpoint.get_ref<const std::string&>(), build_transport()))
      return Error{"updater: every endpoint must be an https address"};
    read.endpoints.push_back(endpoint.get<std::string>());
  }
  auto pubkey = settings.find("pubkey");
  if (pubkey == settings.end() || !pubkey->is_string()) return Error{"updater: `pubkey` must be a text"};
  read.pubkey = pubkey->get<std::string>();
  // An empty key is accepted as it stands. Any other is parsed only to prove its form, and the
  // settings keep the text.
  if (!read.pubkey.empty()) {
    if (auto key = read_public_key(read.pubkey); !key) return Error{key.error()};
  }
  read.install_mode = "passive";
  // A missing `windows` leaves "passive", but one that is present and null is refused.
  if (auto windows = settings.find("windows"); windows != settings.end()) {
    if (!windows->is_object()) return Error{"updater: `windows` must be an object"};
    auto mode = windows->value("installMode", Json("passive"));
    if (!mode.is_string() || (mode != "passive" && mode != "basicUi" && mode != "quiet"))
      return Error{"updater: unknown `windows.installMode`"};
    read.install_mode = mode.get<std::string>();
  }
  return read;
}

}  // namespace lumor::fw
