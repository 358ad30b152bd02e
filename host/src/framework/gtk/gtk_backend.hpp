#pragma once
// The GTK 3 + WebKitGTK backend of the framework.
#include <memory>

#include "framework/backend.hpp"

namespace lumor::fw::gtk {

std::unique_ptr<Backend> make_backend();

}  // namespace lumor::fw::gtk
