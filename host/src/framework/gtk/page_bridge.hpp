#pragma once
// Page -> host calls over WebKit's script message handler with reply, as JSON text both ways.
#include <webkit2/webkit2.h>

#include <memory>
#include <string>

#include "framework/json.hpp"

namespace lumor::fw {
class AppCore;
class Webview;
}  // namespace lumor::fw

namespace lumor::fw::gtk {

// The JS function expression the host bridge sends its {cmd, args} messages with.
std::string page_transport();

// Installs the bridge and plugin scripts at document start and routes every message of this web
// view's page to `AppCore::handle_invoke`.
void install_page_bridge(WebKitUserContentManager* manager, AppCore& core, std::weak_ptr<Webview> webview);

// The text a rejected call reaches the page with: a JSON string's content, any other value as JSON.
std::string rejection_text(const Json& value);

}  // namespace lumor::fw::gtk
