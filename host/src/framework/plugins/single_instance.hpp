#pragma once
// One running instance per user: a second launch hands its arguments over and exits with 0.
#include <functional>
#include <string>
#include <vector>

#include "framework/plugin.hpp"

namespace lumor::fw {

class AppHandle;

using SecondInstanceCallback =
    std::function<void(const AppHandle& app, std::vector<std::string> args, std::string cwd)>;

class SingleInstancePlugin : public Plugin {
 public:
  explicit SingleInstancePlugin(SecondInstanceCallback callback) : callback_(std::move(callback)) {}
  ~SingleInstancePlugin() override;
  std::string_view name() const override { return "single-instance"; }
  Status initialize(const AppHandle& app, const Json& settings) override;

 private:
  SecondInstanceCallback callback_;
  int listener_ = -1;
  std::string socket_path_;
};

// Where the running instance listens: the user's runtime folder, named after the identifier.
std::string single_instance_socket_path(const std::string& identifier);

}  // namespace lumor::fw
