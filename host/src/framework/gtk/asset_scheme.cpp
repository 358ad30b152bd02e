#include "framework/gtk/asset_scheme.hpp"

#include <libsoup/soup.h>

#include "framework/app_core.hpp"
#include "framework/asset_server.hpp"
#include "framework/config.hpp"
#include "framework/gtk/main_thread.hpp"
#include "framework/gtk/reader_stream.hpp"

namespace lumor::fw::gtk {
namespace {

constexpr std::string_view served_host = "localhost";

void finish(WebKitURISchemeRequest* request, AssetResponse response) {
  auto* body = new std::vector<std::uint8_t>(std::move(response.body));
  GBytes* bytes = g_bytes_new_with_free_func(body->data(), body->size(),
                                             [](gpointer data) { delete static_cast<std::vector<std::uint8_t>*>(data); },
                                             body);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  WebKitURISchemeResponse* answer = webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(bytes)));
  webkit_uri_scheme_response_set_content_type(answer, response.mime.c_str());
  if (response.status == 404) webkit_uri_scheme_response_set_status(answer, 404, "Not Found");
  if (response.content_security_policy) {
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(headers, "Content-Security-Policy", response.content_security_policy->c_str());
    webkit_uri_scheme_response_set_http_headers(answer, headers);
  }
  webkit_uri_scheme_request_finish_with_response(request, answer);
  g_object_unref(answer);
  g_object_unref(stream);
  g_bytes_unref(bytes);
}

// Decoded on the main thread as the web view reads it, a buffer's worth at a time: cheaper than
// handing the request to a worker and back, and no file is large enough to hold up the window.
void finish(WebKitURISchemeRequest* request, AssetStream file) {
  const auto size = static_cast<gint64>(file.reader.size());
  GInputStream* stream = reader_input_stream(std::move(file.reader));
  webkit_uri_scheme_request_finish(request, stream, size, file.mime.c_str());
  g_object_unref(stream);
}

AssetResponse not_found() {
  AssetResponse response;
  response.status = 404;
  response.mime = "text/plain";
  return response;
}

// The tree's key for a request: the decoded path, or nothing when the request is not for our host
// or its path cannot be decoded (an escaped "/" included, so no key is reached by a second spelling).
std::optional<std::string> asset_key(WebKitURISchemeRequest* request) {
  const char* uri = webkit_uri_scheme_request_get_uri(request);
  GUri* parsed = uri ? g_uri_parse(uri, G_URI_FLAGS_ENCODED, nullptr) : nullptr;
  if (!parsed) return std::nullopt;
  std::optional<std::string> key;
  const char* host = g_uri_get_host(parsed);
  if (host && served_host == host) {
    char* decoded = g_uri_unescape_string(g_uri_get_path(parsed), "/");
    if (decoded) key = decoded;
    g_free(decoded);
  }
  g_uri_unref(parsed);
  return key;
}

void on_request(WebKitURISchemeRequest* request, gpointer data) {
  auto& core = *static_cast<AppCore*>(data);
  auto key = asset_key(request);
  if (!key) {
    finish(request, not_found());
    return;
  }
  if (auto file = stream_asset(core.context(), *key)) {
    finish(request, std::move(*file));
    return;
  }
  // A page is small and the start waits on it: served at once, it does not queue behind whatever
  // the main loop takes up next.
  if (is_page(*key)) {
    finish(request, serve_asset(core.context(), *key));
    return;
  }
  g_object_ref(request);
  core.runtime().spawn([&core, request, key = std::move(*key)] {
    auto response = serve_asset(core.context(), key);
    run_on_main([request, response = std::move(response)]() mutable {
      finish(request, std::move(response));
      g_object_unref(request);
    });
  });
}

}  // namespace

std::string asset_url(std::string_view page) {
  while (page.starts_with('/')) page.remove_prefix(1);
  return std::string(asset_scheme) + "://" + std::string(served_host) + "/" + std::string(page);
}

std::string app_origin(const BuildConfig& build) {
  if (!build.use_dev_server) return std::string(asset_scheme) + "://" + std::string(served_host);
  GUri* parsed = g_uri_parse(build.dev_url.c_str(), G_URI_FLAGS_NONE, nullptr);
  if (!parsed) return {};
  std::string origin = std::string(g_uri_get_scheme(parsed)) + "://" + (g_uri_get_host(parsed) ? g_uri_get_host(parsed) : "");
  if (g_uri_get_port(parsed) > 0) origin += ":" + std::to_string(g_uri_get_port(parsed));
  g_uri_unref(parsed);
  return origin;
}

bool is_app_url(const char* uri, const BuildConfig& build) {
  return uri && std::string_view(uri).starts_with(app_origin(build) + "/");
}

void register_asset_scheme(WebKitWebContext* context, AppCore& core) {
  webkit_web_context_register_uri_scheme(context, asset_scheme, on_request, &core, nullptr);
}

}  // namespace lumor::fw::gtk
