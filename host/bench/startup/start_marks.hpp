#pragma once
// Start-up marks of the real host: "script" when the page's entry mounts, "ready" when its first
// screen is up. After "ready" the host closes its window once its standard input closes.

namespace lumor::bench {

// Must run before the host creates its web view.
void watch_start_marks();

}  // namespace lumor::bench
