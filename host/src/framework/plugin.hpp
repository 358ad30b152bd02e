#pragma once
// A plugin: a named set of page commands ("plugin:<name>|<command>"), a page script and start-up work.
#include <string>
#include <string_view>

#include "framework/json.hpp"
#include "framework/result.hpp"

namespace lumor::fw {

class AppHandle;
struct AppConfig;
struct Invoke;

class Plugin {
 public:
  virtual ~Plugin() = default;
  virtual std::string_view name() const = 0;
  // Runs once for each plugin given to the builder, in registration order, before the backend
  // starts: no display or web engine is touched yet.
  virtual Status before_start(const AppConfig& /*config*/) { return {}; }
  // Runs once, in registration order, while the app is built (or at once when registered later).
  virtual Status initialize(const AppHandle& /*app*/, const Json& /*settings*/) { return {}; }
  // Script injected into every page at document start, after the host bridge.
  virtual std::string page_script() const { return {}; }
  // A call that passed the permission check; false when the plugin has no such command.
  virtual bool handle(std::string_view /*command*/, Invoke& /*call*/) { return false; }
};

}  // namespace lumor::fw
