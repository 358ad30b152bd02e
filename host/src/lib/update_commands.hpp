#pragma once
// Bodies of the short update commands, the platform facts and the install facts.
#include "framework/invoke.hpp"

namespace lumor {

void platform_info(fw::Invoke& call);
void install_info(fw::Invoke& call);
void update_install_on_close(fw::Invoke& call);
void update_close_now(fw::Invoke& call);

}  // namespace lumor
