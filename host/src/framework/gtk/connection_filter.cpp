#include "framework/gtk/connection_filter.hpp"

#include <algorithm>
#include <cctype>

#include "framework/json.hpp"

namespace lumor::fw::gtk {
namespace {

bool is_scheme_source(std::string_view source) {
  if (source.size() < 2 || source.back() != ':' || !std::isalpha(static_cast<unsigned char>(source.front())))
    return false;
  return std::all_of(source.begin(), source.end() - 1, [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
  });
}

// An origin without wildcards or path: "https://api.example" or "http://localhost:5173".
bool is_origin_source(std::string_view source) {
  auto authority = source.find("://");
  if (authority == std::string_view::npos || !is_scheme_source(source.substr(0, authority + 1))) return false;
  auto rest = source.substr(authority + 3);
  return !rest.empty() && rest.find_first_of("/*?#@") == std::string_view::npos;
}

std::string escaped(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (std::string_view(".*+?^$()[]{}|\\").find(c) != std::string_view::npos) out.push_back('\\');
    out.push_back(c);
  }
  return out;
}

// The start of the addresses a source admits. An origin is followed by its path, so
// "https://api.example" does not admit "https://api.example.other".
Result<std::string> url_pattern(std::string_view source, std::string_view self_origin) {
  if (source == "'self'") source = self_origin;
  if (is_scheme_source(source)) return "^" + escaped(source);
  if (is_origin_source(source)) return "^" + escaped(source) + "/";
  return Error{"the connection filter cannot express the source " + std::string(source)};
}

struct Pending {
  GMainLoop* loop;
  const std::string* rules;
  std::string identifier;
  WebKitUserContentFilter* filter = nullptr;
  GError* error = nullptr;
};

void saved(GObject* store, GAsyncResult* result, gpointer data) {
  auto* pending = static_cast<Pending*>(data);
  pending->filter =
      webkit_user_content_filter_store_save_finish(WEBKIT_USER_CONTENT_FILTER_STORE(store), result, &pending->error);
  g_main_loop_quit(pending->loop);
}

void loaded(GObject* store, GAsyncResult* result, gpointer data) {
  auto* pending = static_cast<Pending*>(data);
  auto* filter_store = WEBKIT_USER_CONTENT_FILTER_STORE(store);
  pending->filter = webkit_user_content_filter_store_load_finish(filter_store, result, nullptr);
  if (pending->filter) {
    g_main_loop_quit(pending->loop);
    return;
  }
  // Never compiled with these rules (or the stored copy is unreadable): compile it now.
  GBytes* source = g_bytes_new(pending->rules->data(), pending->rules->size());
  webkit_user_content_filter_store_save(filter_store, pending->identifier.c_str(), source, nullptr, saved, pending);
  g_bytes_unref(source);
}

}  // namespace

Result<std::string> connection_rules(const SecurityConfig& security, std::string_view self_origin) {
  auto directive = std::find_if(security.csp.begin(), security.csp.end(),
                                [](const CspDirective& d) { return d.name == "connect-src"; });
  Json rules = Json::array();
  rules.push_back({{"trigger", {{"url-filter", ".*"}, {"resource-type", {"raw"}}}}, {"action", {{"type", "block"}}}});
  // Reading a Blob is a load of its blob: address, which never leaves the page's process.
  rules.push_back({{"trigger", {{"url-filter", "^blob:"}}}, {"action", {{"type", "ignore-previous-rules"}}}});
  if (directive != security.csp.end()) {
    for (const auto& source : directive->sources) {
      // Nothing of ours answers there, and a name under ".localhost" reaches whatever listens here.
      if (source == ipc_scheme_source || source == ipc_origin) continue;
      auto pattern = url_pattern(source, self_origin);
      if (!pattern) return Error{pattern.error()};
      rules.push_back({{"trigger", {{"url-filter", pattern.value()}}}, {"action", {{"type", "ignore-previous-rules"}}}});
    }
  }
  return compact(rules);
}

Result<WebKitUserContentFilter*> connection_filter(const std::string& rules, const std::string& store_folder) {
  char* digest = g_compute_checksum_for_string(G_CHECKSUM_SHA256, rules.c_str(), static_cast<gssize>(rules.size()));
  // Named after the rules, so a changed policy never meets a filter compiled from an older one.
  Pending pending{g_main_loop_new(nullptr, FALSE), &rules, std::string("connections-") + digest};
  g_free(digest);
  WebKitUserContentFilterStore* store = webkit_user_content_filter_store_new(store_folder.c_str());
  webkit_user_content_filter_store_load(store, pending.identifier.c_str(), nullptr, loaded, &pending);
  g_main_loop_run(pending.loop);
  g_main_loop_unref(pending.loop);
  g_object_unref(store);
  if (!pending.filter) {
    std::string message = pending.error ? pending.error->message : "unknown error";
    if (pending.error) g_error_free(pending.error);
    return Error{"cannot compile the connection filter: " + message};
  }
  return pending.filter;
}

}  // namespace lumor::fw::gtk
