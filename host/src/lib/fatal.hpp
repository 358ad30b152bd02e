#pragma once
#include <cstdio>
#include <cstdlib>
#include <string>

namespace lumor {

// A start-up failure: the message goes to standard error and the process ends at once.
[[noreturn]] inline void fatal_error(const std::string& message) {
  std::fprintf(stderr, "%s\n", message.c_str());
  std::fflush(stderr);
  std::abort();
}

}  // namespace lumor
