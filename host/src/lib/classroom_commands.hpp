#pragma once
// The page's entry points to the classroom room.
#include "framework/invoke.hpp"

namespace lumor {

void classroom_start(fw::Invoke& call);
void classroom_stop(fw::Invoke& call);
void classroom_send(fw::Invoke& call);
void classroom_announce(fw::Invoke& call);
void classroom_discover(fw::Invoke& call);

}  // namespace lumor
