#pragma once
// The resolved permission table: which plugin commands a page may call, and with which scopes.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/json.hpp"

namespace lumor::fw {

struct Grant {
  bool local_only = true;             // execution context: pages served from the embedded tree
  std::vector<std::string> windows;   // window-label patterns ("*" matches any label)
  std::vector<std::string> webviews;  // empty: every web view of a matching window
};

struct Scope {
  std::vector<Json> allow;
  std::vector<Json> deny;
};

struct PermissionTable {
  std::map<std::string, std::vector<Grant>, std::less<>> allowed;  // "plugin:<name>|<command>"
  std::map<std::string, std::vector<Grant>, std::less<>> denied;
  std::map<std::string, Scope, std::less<>> global_scopes;  // plugin name -> scope
};

struct CallOrigin {
  std::string_view window_label;
  std::string_view webview_label;
  bool local = true;
};

// The grants of the table that admit this call; empty when the call is refused.
std::vector<Grant> matching_grants(const PermissionTable& table, std::string_view key, const CallOrigin& origin);

// The text a refused call is rejected with.
std::string not_allowed_text(std::string_view key);

}  // namespace lumor::fw
