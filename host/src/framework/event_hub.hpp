#pragma once
// Page listeners of named events, per web view; filled by the event plugin's listen and unlisten.
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "framework/json.hpp"

namespace lumor::fw {

class Webview;

class EventHub {
 public:
  void listen(const std::shared_ptr<Webview>& webview, std::string event, std::int64_t handler);
  void unlisten(const Webview& webview, std::string_view event, std::int64_t handler);
  void forget(const Webview& webview);
  // Delivers to every listener of `event`, of one window's web views when `window_label` is given.
  void emit(std::string_view event, const Json& payload, std::optional<std::string_view> window_label = {});

 private:
  struct Listener {
    std::weak_ptr<Webview> webview;
    const Webview* key;
    std::string event;
    std::int64_t handler;
  };
  std::mutex mutex_;
  std::vector<Listener> listeners_;
};

}  // namespace lumor::fw
