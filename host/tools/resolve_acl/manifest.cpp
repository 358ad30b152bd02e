/*
 * Turns one manifest document into a `Manifest` and checks that it is consistent in itself.
 * `read_manifest` reads the command list first, because each permission is checked against it,
 * then the default set and the permissions. Rules that span these parts, such as the allow and
 * deny pairs, own names in the default set and the declared counts, run once everything is loaded.
 * Helpers return messages without the manifest name where they do not know it, and the caller adds
 * it.
 */
#include "tools/resolve_acl/manifest.hpp"

#include <algorithm>
#include <set>

namespace lumor::resolve_acl {
namespace {

fw::Error error(const std::string& manifest, const std::string& message) {
  return fw::Error{"manifest `" + manifest + "`: " + message};
}

// A missing field counts as an empty list, so callers decide whether empty is acceptable; a
// present field of another type fails.
fw::Result<std::vector<std::string>> string_list(const Json& object, const char* key) {
  if (!object.contains(key)) return std::vector<std::string>{};
  const Json& list = object[key];
  if (!list.is_array()) return fw::Error{std::string("`") + key + "` is not a list"};
  std::vector<std::string> items;
  for (const auto& item : list) {
    if (!item.is_string()) return fw::Error{std::string("`") + key + "` holds something other than a text"};
    items.push_back(item.get<std::string>());
  }
  return items;
}

// Gives the first item that repeats an earlier one: `a, b, b, a` gives `b`.
std::optional<std::string> first_duplicate(const std::vector<std::string>& items) {
  std::set<std::string> seen;
  for (const auto& item : items)
    if (!seen.insert(item).second) return item;
  return std::nullopt;
}

// `set_title` becomes `set-title`. Commands `a_b` and `a-b` would need the same permission names,
// and since each pair must name one command alone, `check_pair` refuses a manifest holding both.
std::string hyphenated(std::string command) {
  std::replace(command.begin(), command.end(), '_', '-');
  return command;
}

// Only the outer shape is checked; the entries are kept as raw JSON. Either list may be missing
// and then stays empty.
fw::Result<fw::Scope> read_scope(const Json& scope) {
  if (!scope.is_object()) return fw::Error{"`scope` is not an object"};
  fw::Scope result;
  for (const auto& [key, value] : scope.items()) {
    if (key != "allow" && key != "deny") return fw::Error{"`scope` has the unknown field `" + key + "`"};
    if (!value.is_array()) return fw::Error{"`scope." + key + "` is not a list"};
    auto& target = key == "allow" ? result.allow : result.deny;
    target.assign(value.begin(), value.end());
  }
  return result;
}

// `commands` holds the commands of the same manifest, so a permission cannot name one from another
// manifest.
fw::Result<Permission> read_permission(const Json& entry, const std::set<std::string>& commands) {
  if (!entry.is_object()) return fw::Error{"a permission is not an object"};
  for (const auto& [key, value] : entry.items())
    if (key != "name" && key != "allow" && key != "deny" && key != "scope")
      return fw::Error{"a permission has the unknown field `" + key + "`"};
  if (!entry.contains("name") || !entry["name"].is_string()) return fw::Error{"a permission has no name"};
  Permission permission{entry["name"].get<std::string>(), {}, {}, std::nullopt};
  auto fail = [&](const std::string& message) { return fw::Error{"permission `" + permission.name + "`: " + message}; };
  // Colons separate manifest from permission in references, and `default` there means the default
  // set, so a permission with such a name could not be referred to.
  if (permission.name == "default" || permission.name.find(':') != std::string::npos)
    return fail("the name is reserved or holds \":\"");

  auto allow = string_list(entry, "allow");
  if (!allow) return fail(allow.error());
  auto deny = string_list(entry, "deny");
  if (!deny) return fail(deny.error());
  permission.allow = std::move(allow).value();
  permission.deny = std::move(deny).value();
  for (const auto* list : {&permission.allow, &permission.deny})
    for (const auto& command : *list)
      if (!commands.contains(command)) return fail("names the unknown command `" + command + "`");

  // A permission either names commands or carries a scope, never both and never neither. An
  // `allow` that is present but empty counts as naming none.
  const bool names_commands = !permission.allow.empty() || !permission.deny.empty();
  if (entry.contains("scope")) {
    if (names_commands) return fail("a scope of single commands is not supported");
    auto scope = read_scope(entry["scope"]);
    if (!scope) return fail(scope.error());
    permission.scope = std::move(scope).value();
  } else if (!names_commands) {
    return fail("grants nothing");
  }
  return permission;
}

// For `set_title` this needs `allow-set-title` with exactly that command in `allow` and nothing in
// `deny`, and `deny-set-title` the other way round.
fw::Status check_pair(const Manifest& manifest, const std::string& command) {
  const std::string allow_name = "allow-" + hyphenated(command);
  const std::string deny_name = "deny-" + hyphenated(command);
  // Comparing with a list of one refuses an empty list, a further command and a repeated one
  // alike.
  const std::vector<std::string> only{command};
  auto allow = manifest.permissions.find(allow_name);
  if (allow == manifest.permissions.end() || allow->second.allow != only || !allow->second.deny.empty())
    return error(manifest.name, "command `" + command + "` needs `" + allow_name + "` allowing it alone");
  auto deny = manifest.permissions.find(deny_name);
  if (deny == manifest.permissions.end() || deny->second.deny != only || !deny->second.allow.empty())
    return error(manifest.name, "command `" + command + "` needs `" + deny_name + "` denying it alone");
  return {};
}

// The declared number must be a non-negative integer: -3, 3.0 and "3" are all reported as missing.
// A list changed without its count therefore stops the build.
fw::Status check_count(const Manifest& manifest, const Json& counts, const char* key, std::size_t actual) {
  if (!counts.contains(key) || !counts[key].is_number_unsigned())
    return error(manifest.name, std::string("`counts.") + key + "` is missing");
  const auto declared = counts[key].get<std::size_t>();
  if (declared != actual)
    return error(manifest.name, std::string("declares ") + std::to_string(declared) + " " + key + " but has " +
                                    std::to_string(actual));
  return {};
}

}  // namespace

// `core` gives an empty name, `core:window` gives `window`, and `opener` stays as it is; 5 is the
// length of `core:`.
std::string plugin_of(const std::string& manifest_name) {
  if (manifest_name == "core") return "";
  if (manifest_name.starts_with("core:")) return manifest_name.substr(5);
  return manifest_name;
}

fw::Result<Manifest> read_manifest(const Json& document) {
  if (!document.is_object() || !document.contains("manifest") || !document["manifest"].is_string())
    return fw::Error{"a manifest has no `manifest` name"};
  Manifest manifest;
  manifest.name = document["manifest"].get<std::string>();
  manifest.plugin = plugin_of(manifest.name);
  for (const auto& [key, value] : document.items())
    if (key != "manifest" && key != "counts" && key != "commands" && key != "default" && key != "permissions")
      return error(manifest.name, "unknown field `" + key + "`");

  auto commands = string_list(document, "commands");
  if (!commands) return error(manifest.name, commands.error());
  manifest.commands = std::move(commands).value();
  if (auto twice = first_duplicate(manifest.commands)) return error(manifest.name, "command `" + *twice + "` is listed twice");
  // Command keys are built from the plugin name, so commands without one would have no namespace.
  if (manifest.plugin.empty() && !manifest.commands.empty()) return error(manifest.name, "names no plugin for its commands");
  const std::set<std::string> known(manifest.commands.begin(), manifest.commands.end());

  auto default_set = string_list(document, "default");
  if (!default_set) return error(manifest.name, default_set.error());
  manifest.default_set = std::move(default_set).value();
  if (auto twice = first_duplicate(manifest.default_set))
    return error(manifest.name, "default set lists `" + *twice + "` twice");

  // A missing field reads as an empty list, which passes only if the manifest has no commands, as
  // each of them needs its pair.
  const Json permissions = document.value("permissions", Json::array());
  if (!permissions.is_array()) return error(manifest.name, "`permissions` is not a list");
  for (const auto& entry : permissions) {
    auto permission = read_permission(entry, known);
    if (!permission) return error(manifest.name, permission.error());
    // Copied before the permission is moved into the map, because both the map key and the message
    // below need it.
    auto name = permission.value().name;
    if (!manifest.permissions.emplace(name, std::move(permission).value()).second)
      return error(manifest.name, "permission `" + name + "` is defined twice");
  }

  // Waits until all permissions are read, since the two halves of a pair may stand anywhere in the
  // list.
  for (const auto& command : manifest.commands)
    if (auto pair = check_pair(manifest, command); !pair) return fw::Error{pair.error()};
  for (const auto& entry : manifest.default_set)
    if (entry.find(':') == std::string::npos && !manifest.permissions.contains(entry))
      return error(manifest.name, "default set names the unknown permission `" + entry + "`");

  // A missing `counts` becomes an empty object and then fails in `check_count`, so the field is
  // required in effect.
  const Json counts = document.value("counts", Json::object());
  if (!counts.is_object()) return error(manifest.name, "`counts` is not an object");
  // All three checks run before the loop starts; the first failure in this order is the one
  // reported.
  for (auto status : {check_count(manifest, counts, "commands", manifest.commands.size()),
                      check_count(manifest, counts, "permissions", manifest.permissions.size()),
                      check_count(manifest, counts, "default", manifest.default_set.size())})
    if (!status) return fw::Error{status.error()};
  return manifest;
}

}  // namespace lumor::resolve_acl
