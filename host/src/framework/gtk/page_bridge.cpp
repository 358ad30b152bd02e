/*
 * Connects a page's script to the core's commands through a WebKit message handler that can reply.
 * The installed script posts each call as JSON text; on_message() parses it, builds an Invoke and
 * hands it to the core with a Responder. That responder may be used later and from another thread,
 * and the answer is brought back to the main thread before WebKit is touched.
 */
#include "framework/gtk/page_bridge.hpp"

#include "framework/app_core.hpp"
#include "framework/gtk/main_thread.hpp"

namespace lumor::fw::gtk {
namespace {

// The same name is written out in the signal detail and in page_transport(); all three must change
// together.
constexpr const char* handler_name = "lumor";

// Owns one pending reply; the last release happens on the main thread, as WebKit expects.
class PendingReply {
 public:
  // Takes its own references, since the reply and context must outlast the signal handler that
  // received them.
  PendingReply(WebKitScriptMessageReply* reply, JSCContext* context)
      : reply_(webkit_script_message_reply_ref(reply)), context_(JSC_CONTEXT(g_object_ref(context))) {}
  PendingReply(const PendingReply&) = delete;
  PendingReply& operator=(const PendingReply&) = delete;
  ~PendingReply() {
    // Copied to locals because a queued release runs after this object is gone, so the lambda must
    // not capture `this`.
    auto* reply = reply_;
    auto* context = context_;
    auto release = [reply, context] {
      webkit_script_message_reply_unref(reply);
      g_object_unref(context);
    };
    if (on_main_thread()) release();
    else run_on_main(release);
  }

  void answer(bool resolved, const Json& value) {
    if (resolved) {
      // A result goes out as JSON text, which the page parses: the string ok travels with its
      // quotes, and a null as the text null. A rejection skips that parsing and goes as plain
      // text.
      JSCValue* result = jsc_value_new_string(context_, compact(value).c_str());
      webkit_script_message_reply_return_value(reply_, result);
      g_object_unref(result);
    } else {
      webkit_script_message_reply_return_error_message(reply_, rejection_text(value).c_str());
    }
  }

 private:
  WebKitScriptMessageReply* reply_;
  JSCContext* context_;
};

Responder make_responder(WebKitScriptMessageReply* reply, JSCContext* context) {
  // Shared, because the responder and a queued answer may both hold it; the last holder to go
  // triggers the release.
  auto pending = std::make_shared<PendingReply>(reply, context);
  return Responder([pending](bool resolved, Json value) {
    if (on_main_thread()) {
      pending->answer(resolved, value);
      return;
    }
    // The queued work owns the value and a share of the reply, so the responder may be gone by the
    // time it runs.
    run_on_main([pending, resolved, value = std::move(value)] { pending->answer(resolved, value); });
  });
}

struct BridgeTarget {
  AppCore* core;
  // Weak, so the handler does not keep the web view alive; `core` is a bare pointer and must
  // outlive the connection.
  std::weak_ptr<Webview> webview;
};

gboolean on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply, gpointer data) {
  auto* target = static_cast<BridgeTarget*>(data);
  // Starts as discarded, which is not an object, so a message that is not a string falls into the
  // same rejection as malformed JSON.
  PageMessage read{Json(Json::value_t::discarded), {}, {}};
  if (jsc_value_is_string(value)) {
    char* text = jsc_value_to_string(value);
    read = parse_page_message(text);
    g_free(text);
  }
  Json& message = read.value;
  auto webview = target->webview.lock();
  // The order matters: the object test comes before the key lookup, and the lookup before the type
  // test, since indexing a missing key would insert it.
  if (!webview || !message.is_object() || !message.contains("cmd") || !message["cmd"].is_string()) {
    const auto text = read.error.empty() ? std::string("invalid IPC message") : "invalid IPC message: " + read.error;
    webkit_script_message_reply_return_error_message(reply, text.c_str());
    return TRUE;
  }
  Invoke call;
  call.command = message["cmd"].get<std::string>();
  // Absent and null args are treated alike, leaving the call's default in place.
  if (auto args = message.find("args"); args != message.end() && !args->is_null()) {
    call.args = *args;
    call.repeated_keys = read.repeated_keys.member("args");
  }
  call.webview = std::move(webview);
  call.app = target->core->handle();
  call.responder = make_responder(reply, jsc_value_get_context(value));
  target->core->handle_invoke(std::move(call));
  // TRUE tells WebKit the reply is taken care of, even if the answer comes later.
  return TRUE;
}

}  // namespace

std::string page_transport() {
  // Messages and replies travel as JSON text: WebKit's own copying of objects loses the key order,
  // which is part of the contract. The handler and JSON functions are taken once, so a page that
  // later replaces them cannot redirect or rewrite calls.
  return "((h, s, p) => (m) => h.postMessage(s(m)).then((r) => p(r)))"
         "(window.webkit.messageHandlers.lumor, JSON.stringify, JSON.parse)";
}

void install_page_bridge(WebKitUserContentManager* manager, AppCore& core, std::weak_ptr<Webview> webview) {
  auto scripts = core.page_scripts(page_transport());
  // Runs in the top frame only and before the page's own scripts, so the bridge exists when they
  // start.
  WebKitUserScript* script = webkit_user_script_new(scripts.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                    WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(manager, script);
  webkit_user_script_unref(script);
  webkit_user_content_manager_register_script_message_handler_with_reply(manager, handler_name, nullptr);
  g_signal_connect_data(manager, "script-message-with-reply-received::lumor", G_CALLBACK(on_message),
                        new BridgeTarget{&core, std::move(webview)},
                        [](gpointer data, GClosure*) { delete static_cast<BridgeTarget*>(data); },
                        GConnectFlags(0));
}

std::string rejection_text(const Json& value) {
  // A string is passed bare, so denied arrives without JSON quotes; other values, such as
  // {"code":1}, arrive as their compact JSON.
  return value.is_string() ? value.get<std::string>() : compact(value);
}

}  // namespace lumor::fw::gtk
