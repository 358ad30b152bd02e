#pragma once
// Everything settled at build time, moved into the app once and read only from then on.
#include <memory>
#include <optional>
#include <vector>

#include "framework/acl.hpp"
#include "framework/assets/assets.hpp"
#include "framework/config.hpp"
#include "framework/icon.hpp"

namespace lumor::fw {

struct Context {
  AppConfig config;
  PackageInfo package;
  std::optional<Icon> default_window_icon;
  PermissionTable permissions;
  std::shared_ptr<const Assets> assets;
};

}  // namespace lumor::fw
