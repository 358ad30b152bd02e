#pragma once
// One running instance per user: a second launch hands its arguments over and exits with 0.
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "framework/plugin.hpp"
#include "framework/result.hpp"

namespace lumor::fw {

class AppHandle;

using SecondInstanceCallback =
    std::function<void(const AppHandle& app, std::vector<std::string> args, std::string cwd)>;

class SingleInstancePlugin : public Plugin {
 public:
  explicit SingleInstancePlugin(SecondInstanceCallback callback) : callback_(std::move(callback)) {}
  ~SingleInstancePlugin() override;
  std::string_view name() const override { return "single-instance"; }
  // Hands this launch over to the running instance and ends the process with 0, or becomes the
  // running instance: whoever holds the lock beside the socket is it, until its process ends.
  Status before_start(const AppConfig& config) override;
  // Serves the handovers of later launches.
  Status initialize(const AppHandle& app, const Json& settings) override;

 private:
  SecondInstanceCallback callback_;
  int lock_ = -1;
  int listener_ = -1;
  int stop_[2] = {-1, -1};
  std::string socket_path_;
  std::thread acceptor_;
};

// Where the running instance listens: in the user's runtime folder when that is private to the
// user, else in a folder of our own under the user's cache folder; never in a shared one.
Result<std::string> single_instance_socket_path(const std::string& identifier);

}  // namespace lumor::fw
