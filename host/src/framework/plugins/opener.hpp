#pragma once
// Opens links of the page with the system's default handler, within the configured scope.
#include "framework/acl.hpp"
#include "framework/plugin.hpp"

namespace lumor::fw {

class OpenerPlugin : public Plugin {
 public:
  std::string_view name() const override { return "opener"; }
  std::string page_script() const override;
  bool handle(std::string_view command, Invoke& call) override;
};

// Whether `url` matches one of the scope's {"url": pattern} entries and none of its deny entries.
bool url_in_scope(const Scope& scope, std::string_view url);

}  // namespace lumor::fw
