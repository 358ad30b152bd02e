#pragma once
// Bodies of the window commands: full screen and the focus lock of the calling window.
#include "framework/invoke.hpp"

namespace lumor {

void focus_lock(fw::Invoke& call);
void fullscreen_get(fw::Invoke& call);
void fullscreen_set(fw::Invoke& call);

}  // namespace lumor
