#pragma once
// Test builds only: lets WebKitWebDriver drive the app's own window.
#include <webkit2/webkit2.h>

#include <functional>

#include "framework/config.hpp"

namespace lumor::fw::gtk {

// Returns the web view a new session drives: one created as controlled by automation.
using AutomationViewFactory = std::function<WebKitWebView*()>;

// The session's application name is the product name, which WebDriver clients ask for as browserName.
void allow_automation(WebKitWebContext* context, const Identity& identity, AutomationViewFactory make_view);

}  // namespace lumor::fw::gtk
