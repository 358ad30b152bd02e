/*
 * Keeps the list of page listeners and turns an emitted event into one script call per matching
 * listener. A mutex guards the list; emit collects its targets under the lock and runs the scripts
 * after releasing it, so a slow page does not hold up listen or unlisten. Entries refer to their
 * web view weakly, and those whose view is gone are swept out by the next emit, whatever its
 * event.
 */
#include "framework/event_hub.hpp"

#include <algorithm>

#include "framework/webview.hpp"
#include "framework/window.hpp"

namespace lumor::fw {

void EventHub::listen(const std::shared_ptr<Webview>& webview, std::string event, std::int64_t handler) {
  std::lock_guard lock(mutex_);
  // The raw pointer is kept for comparing addresses in unlisten and forget. Duplicates are not
  // merged: the same handler registered twice is called twice.
  listeners_.push_back({webview, webview.get(), std::move(event), handler});
}

void EventHub::unlisten(const Webview& webview, std::string_view event, std::int64_t handler) {
  std::lock_guard lock(mutex_);
  std::erase_if(listeners_, [&](const Listener& l) {
    return l.key == &webview && l.event == event && l.handler == handler;
  });
}

void EventHub::forget(const Webview& webview) {
  std::lock_guard lock(mutex_);
  std::erase_if(listeners_, [&](const Listener& l) { return l.key == &webview; });
}

void EventHub::emit(std::string_view event, const Json& payload, std::optional<std::string_view> window_label) {
  // Strong references, so a view cannot die between the unlock and its script.
  std::vector<std::pair<std::shared_ptr<Webview>, std::int64_t>> targets;
  {
    std::lock_guard lock(mutex_);
    std::erase_if(listeners_, [](const Listener& l) { return l.webview.expired(); });
    for (const auto& l : listeners_) {
      if (l.event != event) continue;
      auto webview = l.webview.lock();
      if (!webview) continue;
      if (window_label) {
        auto window = webview->window();
        if (!window || window->label() != *window_label) continue;
      }
      targets.emplace_back(std::move(webview), l.handler);
    }
  }
  // Scripts are queued to the page without waiting; a page that is gone simply drops them.
  for (auto& [webview, handler] : targets) {
    Json message = {{"event", event}, {"id", handler}, {"payload", payload}};
    webview->evaluate_script("window.__LUMOR_HOST__&&window.__LUMOR_HOST__.__dispatch(" + std::to_string(handler) +
                             "," + compact(message) + ")");
  }
}

}  // namespace lumor::fw
