/*
 * Answers the page's built-in commands through five stateless plugins, which read the app, its
 * windows and its web views from the call itself. Each `handle` matches the command name, answers
 * through the call's responder and returns true; false means the command is not one of its own. A
 * call with bad arguments or no window still counts as handled, so true does not mean success.
 */
#include "framework/plugins/core_plugins.hpp"

#include <filesystem>

#include "framework/app_core.hpp"
#include "framework/args.hpp"

namespace lumor::fw {
namespace {

// Maps the page's event commands onto the app's event registry and its emit functions.
class EventPlugin : public Plugin {
 public:
  std::string_view name() const override { return "event"; }
  bool handle(std::string_view command, Invoke& call) override {
    auto& events = call.app.core().events();
    if (command == "listen") {
      auto event = required_arg<std::string>(call, "event");
      // A missing argument ends the command here, but the return is still true because the command
      // name was recognised.
      if (!event) return true;
      auto handler = required_arg<std::int64_t>(call, "handler");
      if (!handler) return true;
      events.listen(call.webview, *event, *handler);
      // The handler number doubles as the listener's id: the page gets it back here and sends it
      // as `eventId` to unlisten.
      call.responder.resolve(*handler);
    } else if (command == "unlisten") {
      auto event = required_arg<std::string>(call, "event");
      if (!event) return true;
      auto id = required_arg<std::int64_t>(call, "eventId");
      if (!id) return true;
      // Without a web view there is nothing to remove, and the call still resolves with null.
      if (call.webview) events.unlisten(*call.webview, *event, *id);
      call.responder.resolve(nullptr);
    } else if (command == "emit") {
      auto event = required_arg<std::string>(call, "event");
      if (!event) return true;
      // A call without a payload emits null.
      call.app.emit(*event, call.args.value("payload", Json(nullptr)));
      call.responder.resolve(nullptr);
    } else if (command == "emit_to") {
      auto event = required_arg<std::string>(call, "event");
      if (!event) return true;
      auto target = call.args.value("target", Json::object());
      // A target that is no object, or one without a label, gives an empty label, which is passed
      // on to `emit_to` as it is.
      auto label = target.is_object() ? target.value("label", std::string()) : std::string();
      call.app.emit_to(label, *event, call.args.value("payload", Json(nullptr)));
      call.responder.resolve(nullptr);
    } else {
      return false;
    }
    return true;
  }
};

// Reports facts from the app's configured identity, plus the framework version constant and a
// fixed false for multiple windows.
class AppPlugin : public Plugin {
 public:
  std::string_view name() const override { return "app"; }
  bool handle(std::string_view command, Invoke& call) override {
    const auto& identity = call.app.config().identity;
    if (command == "name") call.responder.resolve(identity.product_name);
    else if (command == "version") call.responder.resolve(identity.version);
    else if (command == "identifier") call.responder.resolve(identity.identifier);
    else if (command == "framework_version") call.responder.resolve(framework_version);
    else if (command == "supports_multiple_windows") call.responder.resolve(false);
    else return false;
    return true;
  }
};

Json answer(const Result<bool>& r) { return r ? Json(r.value()) : Json(nullptr); }

// Answers questions about one window, and toggles its maximized state.
class WindowPlugin : public Plugin {
 public:
  std::string_view name() const override { return "window"; }
  bool handle(std::string_view command, Invoke& call) override {
    auto label = call.args.value("label", std::string());
    // An empty or absent label means the calling web view's own window; a given label is looked up
    // in the app. This comes before the command is matched, so every command here needs a window
    // to get further, the listing of all windows included.
    std::shared_ptr<Window> window = label.empty() ? (call.webview ? call.webview->window() : nullptr)
                                                   : call.app.get_window(label);
    if (!window) {
      call.responder.reject("window not found");
      return true;
    }
    // Getters that can fail return a Result, and this passes on either its value or its error.
    // Getters that return a plain value resolve directly below.
    auto reply = [&](const auto& result) {
      if (result) call.responder.resolve(Json(result.value()));
      else call.responder.reject(result.error());
    };
    // Sizes and positions need their own helpers because they go to the page as objects with named
    // fields.
    auto size = [&](const Result<Size>& s) {
      if (s) call.responder.resolve(Json{{"width", s.value().width}, {"height", s.value().height}});
      else call.responder.reject(s.error());
    };
    auto position = [&](const Result<Position>& p) {
      if (p) call.responder.resolve(Json{{"x", p.value().x}, {"y", p.value().y}});
      else call.responder.reject(p.error());
    };
    if (command == "is_fullscreen") reply(window->is_fullscreen());
    else if (command == "is_minimized") reply(window->is_minimized());
    else if (command == "is_maximized") reply(window->is_maximized());
    else if (command == "is_always_on_top") reply(window->is_always_on_top());
    else if (command == "is_focused") reply(window->is_focused());
    else if (command == "is_visible") reply(window->is_visible());
    else if (command == "is_minimizable") call.responder.resolve(window->is_minimizable());
    else if (command == "is_closable") call.responder.resolve(window->is_closable());
    else if (command == "is_resizable") call.responder.resolve(window->is_resizable());
    else if (command == "is_maximizable") call.responder.resolve(window->is_maximizable());
    else if (command == "is_decorated") call.responder.resolve(window->is_decorated());
    else if (command == "is_enabled") call.responder.resolve(true);
    else if (command == "title") call.responder.resolve(window->title());
    else if (command == "scale_factor") call.responder.resolve(window->scale_factor());
    else if (command == "inner_size") size(window->inner_size());
    else if (command == "outer_size") size(window->outer_size());
    else if (command == "inner_position") position(window->inner_position());
    else if (command == "outer_position") position(window->outer_position());
    else if (command == "internal_toggle_maximize") {
      // The status carries no value, so success is answered with null.
      auto status = window->toggle_maximize();
      if (status) call.responder.resolve(nullptr);
      else call.responder.reject(status.error());
    } else if (command == "get_all_windows") {
      Json labels = Json::array();
      // Labels follow the order of the configuration, and a configured window is left out when the
      // app finds none under its label.
      for (const auto& w : call.app.config().windows) if (call.app.get_window(w.label)) labels.push_back(w.label);
      call.responder.resolve(labels);
    } else {
      return false;
    }
    return true;
  }
};

// Lists the web views with the window each belongs to.
class WebviewPlugin : public Plugin {
 public:
  std::string_view name() const override { return "webview"; }
  bool handle(std::string_view command, Invoke& call) override {
    if (command != "get_all_webviews") return false;
    Json all = Json::array();
    for (const auto& view : call.app.core().webviews()) {
      auto window = view->window();
      // A view with no window is still listed, with an empty `windowLabel`.
      all.push_back(Json{{"label", view->label()}, {"windowLabel", window ? window->label() : std::string()}});
    }
    call.responder.resolve(all);
    return true;
  }
};

// Path arithmetic on text alone: no command here looks at the disk, so links are not resolved and
// the path need not exist.
class PathPlugin : public Plugin {
 public:
  std::string_view name() const override { return "path"; }
  bool handle(std::string_view command, Invoke& call) override {
    namespace fs = std::filesystem;
    if (command == "join") {
      auto parts = required_arg<std::vector<std::string>>(call, "paths");
      if (!parts) return true;
      fs::path joined;
      // An absolute part replaces what was joined before it: "/a" and "/b" give "/b".
      for (const auto& p : *parts) joined /= p;
      // Normalizing removes dot segments by text, so "a", "../b" and "c" join to "a/../b/c" and
      // resolve as "b/c". An empty list gives an empty string.
      call.responder.resolve(joined.lexically_normal().generic_string());
      return true;
    }
    // Unknown commands are turned away before the argument is read, so they return false with the
    // call unanswered. A new command that takes `path` must be added to this list as well as to
    // the chain below.
    if (command != "basename" && command != "dirname" && command != "extname" && command != "is_absolute" &&
        command != "normalize")
      return false;
    auto path = required_arg<std::string>(call, "path");
    if (!path) return true;
    fs::path p(*path);
    // A trailing slash leaves no file name, so "/a/b/" gives an empty string.
    if (command == "basename") call.responder.resolve(p.filename().string());
    else if (command == "dirname") call.responder.resolve(p.parent_path().string());
    else if (command == "extname") {
      // The extension starts at the last dot and is sent without it: "a.tar.gz" gives "gz". A name
      // whose only dot comes first, such as ".profile", has no extension and is rejected.
      auto ext = p.extension().string();
      if (ext.empty()) call.responder.reject("path does not have an extension");
      else call.responder.resolve(ext.substr(1));
    } else if (command == "is_absolute") call.responder.resolve(p.is_absolute());
    else call.responder.resolve(p.lexically_normal().string());
    return true;
  }
};

}  // namespace

// Makes new instances on each call and hands their ownership to the caller, in the order pushed
// here.
std::vector<std::unique_ptr<Plugin>> core_plugins() {
  std::vector<std::unique_ptr<Plugin>> all;
  all.push_back(std::make_unique<EventPlugin>());
  all.push_back(std::make_unique<AppPlugin>());
  all.push_back(std::make_unique<WindowPlugin>());
  all.push_back(std::make_unique<WebviewPlugin>());
  all.push_back(std::make_unique<PathPlugin>());
  return all;
}

}  // namespace lumor::fw
