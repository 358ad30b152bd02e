#pragma once
// The value of the announcer slot: the running announcer's stop signal and its datagram bytes.
// Header-only, so the classroom state can hold it without linking the discovery library.
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "classroom/stop_signal.hpp"

namespace lumor::discovery {

// Shared by the slot and the announce task; the task copies the bytes once per tick.
struct AnnouncePayload {
  std::mutex mutex;
  std::optional<std::string> bytes;  // none after a stop
};

struct Announcer;
void stop_announcer(Announcer& announcer);

struct Announcer {
  Announcer(classroom::StopSender stop, std::shared_ptr<AnnouncePayload> payload)
      : stop(std::move(stop)), payload(std::move(payload)) {}
  Announcer(Announcer&&) noexcept = default;
  Announcer& operator=(Announcer&&) = delete;
  ~Announcer() { stop_announcer(*this); }

  std::optional<classroom::StopSender> stop;  // the task holds the matching StopReceiver
  std::shared_ptr<AnnouncePayload> payload;
};

// Clears the payload first, so no tick that starts afterwards sends the old datagram even
// before the task has noticed the stop; then fires the stop.
inline void stop_announcer(Announcer& announcer) {
  if (announcer.payload) {
    std::lock_guard lock(announcer.payload->mutex);
    announcer.payload->bytes.reset();
  }
  if (announcer.stop) {
    announcer.stop->fire();
    announcer.stop.reset();
  }
}

}  // namespace lumor::discovery
