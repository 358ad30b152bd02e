#pragma once
// The page's window.print(): the system's print dialog over the page's window.
#include <webkit2/webkit2.h>

namespace lumor::fw::gtk {

void handle_page_printing(WebKitWebView* view);

}  // namespace lumor::fw::gtk
