/*
 * Turns the policy's connect-src sources into content-blocker rules and obtains the compiled
 * filter for them. The constructor starts an asynchronous load from the store; loaded falls back
 * to compiling when that finds nothing usable, and both ways end in State::finish, which serves
 * the waiting uses or reports the failure. The pending call holds its own reference to the state,
 * so the object may go away first.
 */
#include "framework/gtk/connection_filter.hpp"

#include <algorithm>
#include <cctype>
#include <utility>
#include <vector>

#include "framework/json.hpp"

namespace lumor::fw::gtk {
namespace {

// A scheme and its colon with nothing after it: "ws:" passes, "localhost:5173" does not. The casts
// matter because the ctype functions are undefined for negative char values.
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

// Makes a source match literally inside a regular expression; unescaped, the dot in "api.example"
// would also admit "apixexample".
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
  // Replaced before the checks, so an empty or malformed self_origin ends in the error below.
  // "ws:" becomes "^ws:", which does not match "wss:".
  if (source == "'self'") source = self_origin;
  if (is_scheme_source(source)) return "^" + escaped(source);
  if (is_origin_source(source)) return "^" + escaped(source) + "/";
  return Error{"the connection filter cannot express the source " + std::string(source)};
}

}  // namespace

struct ConnectionFilter::State {
  std::string rules;
  std::string identifier;
  std::function<void(const std::string&)> failed;
  WebKitUserContentFilterStore* store = nullptr;
  WebKitUserContentFilter* filter = nullptr;
  std::vector<Use> waiting;

  ~State() {
    if (filter) webkit_user_content_filter_unref(filter);
    if (store) g_object_unref(store);
  }

  void finish(WebKitUserContentFilter* made, GError* error) {
    // Clears the pointer as well, so the destructor does not release the store a second time.
    g_clear_object(&store);
    if (!made) {
      std::string message = error ? error->message : "unknown error";
      if (error) g_error_free(error);
      // Dropped without being run: whatever waits for the filter must not go ahead without it.
      waiting.clear();
      failed("cannot compile the connection filter: " + message);
      return;
    }
    filter = made;
    // The filter is set and the list emptied before the uses run, so a use that calls when_ready
    // again is served at once and does not change the list being walked. They run in the order
    // they were added.
    for (auto& use : std::exchange(waiting, {})) use(filter);
  }
};

void ConnectionFilter::saved(GObject* store, GAsyncResult* result, gpointer data) {
  // Takes over the heap-allocated reference made in the constructor, which keeps the state alive
  // through finish and is then freed.
  std::unique_ptr<std::shared_ptr<State>> state(static_cast<std::shared_ptr<State>*>(data));
  GError* error = nullptr;
  auto* filter = webkit_user_content_filter_store_save_finish(WEBKIT_USER_CONTENT_FILTER_STORE(store), result, &error);
  (*state)->finish(filter, error);
}

void ConnectionFilter::loaded(GObject* store, GAsyncResult* result, gpointer data) {
  auto* filter_store = WEBKIT_USER_CONTENT_FILTER_STORE(store);
  if (auto* filter = webkit_user_content_filter_store_load_finish(filter_store, result, nullptr)) {
    std::unique_ptr<std::shared_ptr<State>> state(static_cast<std::shared_ptr<State>*>(data));
    (*state)->finish(filter, nullptr);
    return;
  }
  // Never compiled with these rules (or the stored copy is unreadable): compile it now.
  const auto& state = *static_cast<std::shared_ptr<State>*>(data);
  // Here the reference in data is passed on unfreed; saved releases it.
  GBytes* source = g_bytes_new(state->rules.data(), state->rules.size());
  webkit_user_content_filter_store_save(filter_store, state->identifier.c_str(), source, nullptr, saved, data);
  g_bytes_unref(source);
}

// Order carries the meaning: the first rule blocks and each later one lifts that block for its own
// addresses, so the block has to stay in front. Without a connect-src directive just the blob
// exception follows it. One source that cannot be expressed fails the whole set rather than being
// skipped.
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

ConnectionFilter::ConnectionFilter(const std::string& rules, const std::string& store_folder,
                                   std::function<void(const std::string&)> failed)
    : state_(std::make_shared<State>()) {
  // Equal rules give an equal name, which is how a later start finds the stored filter again.
  char* digest = g_compute_checksum_for_string(G_CHECKSUM_SHA256, rules.c_str(), static_cast<gssize>(rules.size()));
  // Named after the rules, so a changed policy never meets a filter compiled from an older one.
  state_->identifier = std::string("connections-") + digest;
  g_free(digest);
  state_->rules = rules;
  state_->failed = std::move(failed);
  state_->store = webkit_user_content_filter_store_new(store_folder.c_str());
  // The pending call keeps the state alive past this object.
  webkit_user_content_filter_store_load(state_->store, state_->identifier.c_str(), nullptr, loaded,
                                        new std::shared_ptr<State>(state_));
}

// Does not cancel the pending call, whose finish may still run later. The uses and the failure
// callback may refer to owners that are gone by then, so both are taken out first.
ConnectionFilter::~ConnectionFilter() {
  state_->waiting.clear();
  state_->failed = [](const std::string&) {};
}

// The state has no lock, so this belongs on the main thread. After a failed compile a use is
// stored but does not run.
void ConnectionFilter::when_ready(Use use) {
  if (state_->filter) use(state_->filter);
  else state_->waiting.push_back(std::move(use));
}

}  // namespace lumor::fw::gtk
