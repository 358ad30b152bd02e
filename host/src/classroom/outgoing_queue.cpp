#include "classroom/outgoing_queue.hpp"

namespace lumor::classroom {

namespace detail {

QueueState::QueueState(asio::any_io_executor writer_executor)
    : wake(std::move(writer_executor), asio::steady_timer::time_point::max()) {}

}  // namespace detail

namespace {
// Timers are not thread-safe: the cancel runs on the writer's own executor.
void wake_writer_of(const std::shared_ptr<detail::QueueState>& state) {
  asio::post(state->wake.get_executor(), [state] { state->wake.cancel(); });
}
}  // namespace

OutgoingSender& OutgoingSender::operator=(OutgoingSender&& other) noexcept {
  if (this != &other) {
    close();
    state_ = std::move(other.state_);
  }
  return *this;
}

OutgoingSender::~OutgoingSender() { close(); }

bool OutgoingSender::push(std::string text) {
  bool wake = false;
  {
    std::lock_guard lock(state_->mutex);
    if (state_->receiver_gone) return false;
    state_->texts.push_back(std::move(text));
    wake = std::exchange(state_->writer_waiting, false);
  }
  if (wake) wake_writer_of(state_);
  return true;
}

void OutgoingSender::close() {
  if (!state_) return;
  bool wake = false;
  std::function<void()> on_closed;
  {
    std::lock_guard lock(state_->mutex);
    state_->sender_gone = true;
    wake = std::exchange(state_->writer_waiting, false);
    on_closed = std::move(state_->on_closed);
  }
  if (wake) wake_writer_of(state_);
  if (on_closed) on_closed();
  state_.reset();
}

asio::awaitable<std::optional<std::string>> OutgoingReceiver::next() {
  for (;;) {
    {
      std::lock_guard lock(state_->mutex);
      if (state_->aborted || state_->receiver_gone) co_return std::nullopt;
      if (!state_->texts.empty()) {
        std::string text = std::move(state_->texts.front());
        state_->texts.pop_front();
        co_return text;
      }
      if (state_->sender_gone) co_return std::nullopt;
      state_->writer_waiting = true;
    }
    // A wake posted after the flag was set runs only once this wait has begun.
    error_code ignored;
    co_await state_->wake.async_wait(awaitable_into(ignored));
  }
}

bool OutgoingReceiver::aborted() const {
  std::lock_guard lock(state_->mutex);
  return state_->aborted;
}

void OutgoingReceiver::release() {
  if (!state_) return;
  std::lock_guard lock(state_->mutex);
  state_->receiver_gone = true;
  state_->texts.clear();
}

void WriterHandle::abort() {
  bool wake = false;
  {
    std::lock_guard lock(state_->mutex);
    state_->aborted = true;
    wake = std::exchange(state_->writer_waiting, false);
  }
  if (wake) wake_writer_of(state_);
}

OutgoingQueue make_outgoing_queue(asio::any_io_executor writer_executor, std::function<void()> on_closed) {
  auto state = std::make_shared<detail::QueueState>(std::move(writer_executor));
  state->on_closed = std::move(on_closed);
  return {OutgoingSender(state), OutgoingReceiver(state), WriterHandle(state)};
}

}  // namespace lumor::classroom
