#pragma once
// A property of a reader that must hold for every input: a breach ends the run as a crash, so
// libFuzzer keeps the input.
#include <cstdio>
#include <cstdlib>

namespace lumor::fuzz {

inline void check(bool holds, const char* property) {
  if (holds) return;
  std::fprintf(stderr, "property broken: %s\n", property);
  std::abort();
}

}  // namespace lumor::fuzz
