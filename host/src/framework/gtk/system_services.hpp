#pragma once
// Desktop services: notifications, the default handler of an address, the file manager.
#include <string>

#include "framework/result.hpp"

namespace lumor::fw::gtk {

// Once, before the first notification; `app_name` is shown by the notification service.
void start_notifications(const std::string& app_name);
Status notify(const std::string& title, const std::string& body);
Status open_uri(const std::string& uri);
// Shows the item selected in the file manager, or opens its folder when no file manager answers.
Status reveal_path(const std::string& path);

}  // namespace lumor::fw::gtk
