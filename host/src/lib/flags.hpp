#pragma once
// The two process-wide flags of the host; every access is sequentially consistent.
#include <atomic>

namespace lumor {

inline std::atomic<bool> FOCUS_LOCKED{false};
inline std::atomic<bool> INSTALL_ON_CLOSE{false};

}  // namespace lumor
