#pragma once
// What a second launch hands to the running instance, as text between the two processes.
#include <string>
#include <string_view>
#include <vector>

namespace lumor::fw {

struct Handover {
  std::vector<std::string> args;
  std::string cwd;
};

std::string handover_text(const Handover& handover);
// Whatever is not in the handover's form is dropped.
Handover read_handover(std::string_view text);

}  // namespace lumor::fw
