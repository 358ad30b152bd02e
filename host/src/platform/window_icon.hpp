#pragma once
// The program's own icon, which every window shows by default.
#include "framework/icon.hpp"
#include "framework/result.hpp"

namespace lumor::platform {

// Windows: the icon group 32512 of the executable at the system's large-icon size (32 pixels for a
// side the system gives as zero or less). Linux: the same picture, built into the program.
fw::Result<fw::Icon> window_icon();

}  // namespace lumor::platform
