/*
 * Selects the grants that let a page call a command. Grants are looked up by the full command key,
 * then each is tested against the caller's window, web view and origin. The result is empty both
 * for a refused call and for an unknown key.
 */
#include "framework/acl.hpp"

#include <algorithm>

namespace lumor::fw {
namespace {

// Label patterns: "*" matches any run of characters; everything else matches itself.
bool matches(std::string_view pattern, std::string_view text) {
  if (pattern.empty()) return text.empty();
  if (pattern.front() == '*') {
    // Tries every split, the empty run included. For "ma*n" on "main" the star first takes nothing
    // and fails, then takes "i" and matches.
    for (std::size_t i = 0; i <= text.size(); ++i)
      if (matches(pattern.substr(1), text.substr(i))) return true;
    return false;
  }
  return !text.empty() && pattern.front() == text.front() && matches(pattern.substr(1), text.substr(1));
}

bool admits(const Grant& grant, const CallOrigin& origin) {
  if (grant.local_only && !origin.local) return false;
  // An empty window list admits no window, while an empty web view list admits every web view.
  auto window_ok = std::any_of(grant.windows.begin(), grant.windows.end(),
                               [&](const std::string& p) { return matches(p, origin.window_label); });
  auto webview_ok = grant.webviews.empty() ||
                    std::any_of(grant.webviews.begin(), grant.webviews.end(),
                                [&](const std::string& p) { return matches(p, origin.webview_label); });
  return window_ok && webview_ok;
}

}  // namespace

std::vector<Grant> matching_grants(const PermissionTable& table, std::string_view key, const CallOrigin& origin) {
  // One denying grant that fits the caller outweighs all allowing ones.
  if (auto denied = table.denied.find(key); denied != table.denied.end())
    for (const auto& grant : denied->second)
      if (admits(grant, origin)) return {};
  std::vector<Grant> found;
  if (auto allowed = table.allowed.find(key); allowed != table.allowed.end())
    for (const auto& grant : allowed->second)
      if (admits(grant, origin)) found.push_back(grant);
  return found;
}

std::string not_allowed_text(std::string_view key) { return "Command " + std::string(key) + " not allowed by ACL"; }

}  // namespace lumor::fw
