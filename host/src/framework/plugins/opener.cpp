/*
 * Sends links of the page to the system's default handler and shows items in their folder. A click
 * listener in the page picks the links meant for outside and invokes `open_url`, which checks the
 * address against the configured scope before it calls the backend. Addresses from the page's own
 * calls to that command take the same check.
 */
#include "framework/plugins/opener.hpp"

#include "framework/app_core.hpp"

namespace lumor::fw {
namespace {

// Matches the whole text, with `*` standing for any run of characters, even none. For "a*c" and
// "abc" the `a` matches, then the star tries "bc" against "c" and fails, then "c" and succeeds.
bool glob(std::string_view pattern, std::string_view text) {
  if (pattern.empty()) return text.empty();
  if (pattern.front() == '*') {
    for (std::size_t i = 0; i <= text.size(); ++i)
      if (glob(pattern.substr(1), text.substr(i))) return true;
    return false;
  }
  return !text.empty() && pattern.front() == text.front() && glob(pattern.substr(1), text.substr(1));
}

// Entries without a string `url` are skipped, in the deny list as in the allow list.
bool any_matches(const std::vector<Json>& entries, std::string_view url) {
  for (const auto& entry : entries)
    if (entry.is_object() && entry.contains("url") && entry["url"].is_string() &&
        glob(entry["url"].get_ref<const std::string&>(), url))
      return true;
  return false;
}

}  // namespace

bool url_in_scope(const Scope& scope, std::string_view url) {
  return any_matches(scope.allow, url) && !any_matches(scope.deny, url);
}

std::string OpenerPlugin::page_script() const {
  // Plain clicks on links without `_blank` stay with the page. The default action is cancelled
  // only after the scheme check, so links of other schemes behave as usual.
  return R"JS((function () {
  const schemes = ['http:', 'https:', 'mailto:', 'tel:'];
  window.addEventListener('click', (event) => {
    if (event.defaultPrevented || event.button !== 0 || event.altKey || event.metaKey) return;
    const link = event.target instanceof Element ? event.target.closest('a[href]') : null;
    if (!link) return;
    if (link.target !== '_blank' && !event.ctrlKey && !event.shiftKey) return;
    let url;
    try { url = new URL(link.href, document.baseURI); } catch { return; }
    if (!schemes.includes(url.protocol)) return;
    event.preventDefault();
    window.__LUMOR_HOST__.invoke('plugin:opener|open_url', { url: url.href }).catch(() => {});
  });
})();)JS";
}

bool OpenerPlugin::handle(std::string_view command, Invoke& call) {
  auto& core = call.app.core();
  if (command == "open_url") {
    auto url = call.args.value("url", Json(nullptr));
    if (!url.is_string()) {
      call.responder.reject("invalid args `url` for command `open_url`: expected a string");
      return true;
    }
    const auto& text = url.get_ref<const std::string&>();
    const auto& scopes = core.context().permissions.global_scopes;
    auto scope = scopes.find("opener");
    // With no scope configured for the opener, every address is refused.
    if (scope == scopes.end() || !url_in_scope(scope->second, text)) {
      call.responder.reject("Not allowed to open url " + text);
      return true;
    }
    auto status = core.backend().open_with_system(text);
    if (status) call.responder.resolve(nullptr);
    else call.responder.reject(status.error());
  } else if (command == "reveal_item_in_dir") {
    auto path = call.args.value("path", Json(nullptr));
    if (!path.is_string()) {
      call.responder.reject("invalid args `path` for command `reveal_item_in_dir`: expected a string");
      return true;
    }
    auto status = core.backend().reveal_in_folder(path.get<std::string>());
    if (status) call.responder.resolve(nullptr);
    else call.responder.reject(status.error());
  } else {
    return false;
  }
  return true;
}

}  // namespace lumor::fw
