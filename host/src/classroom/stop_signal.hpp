#pragma once
// A one-shot stop signal without a value. Firing, or discarding the sender unfired, runs the
// receiver's wake action once; the receiver can also poll whether it has been fired.
#include <functional>
#include <memory>
#include <mutex>
#include <utility>

namespace lumor::classroom {

namespace detail {
struct StopState {
  std::mutex mutex;
  bool fired = false;
  std::function<void()> wake;
};
}  // namespace detail

class StopSender {
 public:
  explicit StopSender(std::shared_ptr<detail::StopState> state) : state_(std::move(state)) {}
  StopSender(StopSender&&) noexcept = default;
  StopSender& operator=(StopSender&& other) noexcept {
    if (this != &other) {
      fire();
      state_ = std::move(other.state_);
    }
    return *this;
  }
  ~StopSender() { fire(); }

  void fire() {
    auto state = std::exchange(state_, nullptr);
    if (!state) return;
    std::function<void()> wake;
    {
      std::lock_guard lock(state->mutex);
      state->fired = true;
      wake = std::move(state->wake);
    }
    if (wake) wake();
  }

 private:
  std::shared_ptr<detail::StopState> state_;
};

class StopReceiver {
 public:
  explicit StopReceiver(std::shared_ptr<detail::StopState> state) : state_(std::move(state)) {}

  bool fired() const {
    std::lock_guard lock(state_->mutex);
    return state_->fired;
  }
  // `wake` runs on the firing thread, or here at once when the signal has already fired.
  void on_fire(std::function<void()> wake) {
    {
      std::lock_guard lock(state_->mutex);
      if (!state_->fired) {
        state_->wake = std::move(wake);
        return;
      }
    }
    wake();
  }

 private:
  std::shared_ptr<detail::StopState> state_;
};

inline std::pair<StopSender, StopReceiver> make_stop_signal() {
  auto state = std::make_shared<detail::StopState>();
  return {StopSender(state), StopReceiver(state)};
}

}  // namespace lumor::classroom
