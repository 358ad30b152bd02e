#pragma once
// Serves the page's standard Notification through system notifications.
#include "framework/plugin.hpp"

namespace lumor::fw {

class NotificationPlugin : public Plugin {
 public:
  std::string_view name() const override { return "notification"; }
  std::string page_script() const override;
  bool handle(std::string_view command, Invoke& call) override;
};

}  // namespace lumor::fw
