/*
 * Turns a parsed capability document into a `Capability`, or into an error at the first rule it
 * breaks. The identifier is read first so that every later message can name the capability.
 * Unknown fields are refused rather than ignored, so a misspelt field cannot silently change what
 * is granted. Whether the permissions exist is not checked here, only that they are texts without
 * repeats.
 */
#include "tools/resolve_acl/capability.hpp"

#include <set>

namespace lumor::resolve_acl {
namespace {

// A missing list is an error here, so a caller with an optional field must test for it first.
fw::Result<std::vector<std::string>> string_list(const Json& document, const char* key) {
  if (!document.contains(key) || !document[key].is_array())
    return fw::Error{std::string("`") + key + "` is missing or not a list"};
  std::vector<std::string> items;
  for (const auto& item : document[key]) {
    if (!item.is_string()) return fw::Error{std::string("`") + key + "` holds something other than a text"};
    items.push_back(item.get<std::string>());
  }
  return items;
}

}  // namespace

fw::Result<Capability> read_capability(const Json& document) {
  if (!document.is_object() || !document.contains("identifier") || !document["identifier"].is_string())
    return fw::Error{"a capability has no `identifier`"};
  Capability capability;
  capability.identifier = document["identifier"].get<std::string>();
  auto fail = [&](const std::string& message) { return fw::Error{"capability `" + capability.identifier + "`: " + message}; };

  for (const auto& [key, value] : document.items())
    if (key != "identifier" && key != "local" && key != "windows" && key != "webviews" && key != "permissions")
      return fail("unknown field `" + key + "`");
  // The field must be present and a real boolean: a missing one reads as null, and null, 1 or
  // "true" all differ from `true`.
  if (document.value("local", Json(nullptr)) != Json(true)) return fail("only local capabilities are supported");

  auto windows = string_list(document, "windows");
  if (!windows) return fail(windows.error());
  if (windows.value().empty()) return fail("names no window");
  using Labels = fw::Result<std::vector<std::string>>;
  // Absent and `[]` both give an empty list, but a value of the wrong type still fails.
  Labels webviews = document.contains("webviews") ? string_list(document, "webviews") : Labels(std::vector<std::string>{});
  if (!webviews) return fail(webviews.error());
  auto permissions = string_list(document, "permissions");
  if (!permissions) return fail(permissions.error());

  capability.windows = std::move(windows).value();
  capability.webviews = std::move(webviews).value();
  capability.permissions = std::move(permissions).value();
  std::set<std::string> seen;
  for (const auto& permission : capability.permissions)
    if (!seen.insert(permission).second) return fail("permission `" + permission + "` is listed twice");
  return capability;
}

}  // namespace lumor::resolve_acl
