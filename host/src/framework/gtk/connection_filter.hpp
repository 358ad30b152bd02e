#pragma once
// Holds the page to the policy's connect sources. On this engine the source "ws:" also admits
// http:, https: and wss: to any host, so the policy header alone lets the page reach anything; a
// content filter beside it blocks every connection that the sources, each scheme source matching
// its own scheme only, do not admit. The framework's IPC sources admit nothing: calls do not
// travel as requests here.
#include <webkit2/webkit2.h>

#include <string>
#include <string_view>

#include "framework/config.hpp"
#include "framework/result.hpp"

namespace lumor::fw::gtk {

// The filter's rules as WebKit content-blocker JSON; 'self' stands for `self_origin`.
Result<std::string> connection_rules(const SecurityConfig& security, std::string_view self_origin);

// The filter compiled from `rules`, kept in `store_folder` and reused by later starts. Runs the
// default main context until it is ready, so it is called before the app's loop runs. The caller
// owns the filter.
Result<WebKitUserContentFilter*> connection_filter(const std::string& rules, const std::string& store_folder);

}  // namespace lumor::fw::gtk
