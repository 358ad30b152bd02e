#pragma once
// The host commands of the page, by exact name.
#include "framework/invoke.hpp"

namespace lumor {

// Takes the call over and answers it (or starts the task that will); false for a name that is
// not a host command, which the framework then rejects as not found.
bool dispatch_command(fw::Invoke& call);

}  // namespace lumor
