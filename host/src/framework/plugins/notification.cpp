/*
 * Replaces the page's Notification class with one that forwards to the host, and answers the
 * commands that class sends. Creating a notification on the page invokes `notify`, whose outcome
 * comes back as a show or an error event. Permission counts as granted on both sides, so the page
 * is not held up by a prompt.
 */
#include "framework/plugins/notification.hpp"

#include "framework/app_core.hpp"

namespace lumor::fw {

std::string NotificationPlugin::page_script() const {
  // The constructor sends the title and body; `tag` stays on the page object. Listeners run before
  // the matching `onshow` or `onerror` handler.
  return R"JS((function () {
  const call = (command, args) => window.__LUMOR_HOST__.invoke('plugin:notification|' + command, args);
  class HostNotification extends EventTarget {
    constructor(title, options) {
      super();
      const o = options || {};
      this.title = String(title);
      this.body = o.body === undefined ? '' : String(o.body);
      this.tag = o.tag === undefined ? '' : String(o.tag);
      this.onclick = null;
      this.onclose = null;
      this.onerror = null;
      this.onshow = null;
      call('notify', { options: { title: this.title, body: this.body } }).then(
        () => { this.dispatchEvent(new Event('show')); if (this.onshow) this.onshow(); },
        () => { this.dispatchEvent(new Event('error')); if (this.onerror) this.onerror(); });
    }
    close() {}
    static get permission() { return 'granted'; }
    static requestPermission(callback) {
      return call('request_permission', {}).then((answer) => {
        if (typeof callback === 'function') callback(answer);
        return answer;
      });
    }
  }
  Object.defineProperty(window, 'Notification', { value: HostNotification, configurable: true, writable: true });
})();)JS";
}

// False means the command is unknown here. A rejected call still returns true, since it has had
// its answer.
bool NotificationPlugin::handle(std::string_view command, Invoke& call) {
  if (command == "is_permission_granted") {
    call.responder.resolve(true);
  } else if (command == "request_permission") {
    call.responder.resolve("granted");
  } else if (command == "notify") {
    auto options = call.args.value("options", Json::object());
    if (!options.is_object() || !options.contains("title") || !options["title"].is_string()) {
      call.responder.reject("invalid args `options` for command `notify`: missing title");
      return true;
    }
    // The body is optional: a missing one, or one that is not a string, is shown as empty text.
    auto body = options.value("body", Json(""));
    auto status = call.app.core().backend().show_notification(options["title"].get<std::string>(),
                                                              body.is_string() ? body.get<std::string>() : "");
    if (status) call.responder.resolve(nullptr);
    else call.responder.reject(status.error());
  } else {
    return false;
  }
  return true;
}

}  // namespace lumor::fw
