#pragma once
// Holds the page to the policy's connect sources. On this engine the source "ws:" also admits
// http:, https: and wss: to any host, so the policy header alone lets the page reach anything; a
// content filter beside it blocks every connection that the sources, each scheme source matching
// its own scheme only, do not admit. The framework's IPC sources admit nothing: calls do not
// travel as requests here.
#include <webkit2/webkit2.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "framework/config.hpp"
#include "framework/result.hpp"

namespace lumor::fw::gtk {

// The filter's rules as WebKit content-blocker JSON; 'self' stands for `self_origin`.
Result<std::string> connection_rules(const SecurityConfig& security, std::string_view self_origin);

// The filter compiled from `rules`, kept in `store_folder` and reused by later starts. It is made
// while the main context runs on: a wait there would also serve the engine's automation server
// before the app has allowed automation, and a driver that connected then would be turned away.
class ConnectionFilter {
 public:
  using Use = std::function<void(WebKitUserContentFilter*)>;
  // `failed` runs on the main thread with the reason when no filter can be had.
  ConnectionFilter(const std::string& rules, const std::string& store_folder,
                   std::function<void(const std::string&)> failed);
  ~ConnectionFilter();
  ConnectionFilter(const ConnectionFilter&) = delete;
  ConnectionFilter& operator=(const ConnectionFilter&) = delete;

  // Runs `use` on the main thread with the filter: at once when it is ready, else once it is.
  void when_ready(Use use);

 private:
  struct State;
  static void loaded(GObject* store, GAsyncResult* result, gpointer data);
  static void saved(GObject* store, GAsyncResult* result, gpointer data);
  std::shared_ptr<State> state_;
};

}  // namespace lumor::fw::gtk
