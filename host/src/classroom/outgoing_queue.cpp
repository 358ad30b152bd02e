/*
 * Hands texts from pushing threads to one writer coroutine through a QueueState that sender,
 * receiver and abort handle share under its mutex. A writer that finds nothing parks its handler
 * there; a push, close or abort takes it out under the lock, and it is resumed after unlocking.
 * Pushes collect such writers in WriterWakeups, whose destructor posts them in chunks. Closing
 * lets the writer drain the queue first, while aborting ends it with texts still queued.
 */
#include "classroom/outgoing_queue.hpp"

namespace lumor::classroom {

namespace {

// Writers one woken worker resumes in turn: a full room's broadcast wakes four workers, which
// then write in parallel, instead of sixty wake-ups from the sending thread.
constexpr std::size_t WRITERS_PER_WAKEUP = 15;

// Owns the coroutine's completion handler with its type hidden. Both resume functions move the
// handler out, so a parked writer can be resumed only once.
template <class Handler>
class Parked final : public detail::ParkedWriter {
 public:
  explicit Parked(Handler handler)
      : handler_(std::move(handler)),
        work_(asio::prefer(asio::get_associated_executor(handler_), asio::execution::outstanding_work.tracked)) {}
  asio::any_io_executor executor() const override { return asio::get_associated_executor(handler_); }
  void resume() override { asio::post(std::move(handler_)); }
  void resume_here() override { asio::dispatch(std::move(handler_)); }

 private:
  Handler handler_;
  // A waiting writer keeps the runtime running, as a pending operation would.
  decltype(asio::prefer(std::declval<asio::associated_executor_t<Handler>>(),
                        asio::execution::outstanding_work.tracked)) work_;
};

bool writer_has_news(const detail::QueueState& state) {
  return state.aborted || state.receiver_gone || state.sender_gone || !state.texts.empty();
}

// Suspends the writer until something changes; a change since it last looked resumes it at once.
// One post wakes it: no timer, so a wake-up takes no lock of the runtime's reactor.
auto wait_for_news(const std::shared_ptr<detail::QueueState>& state) {
  return asio::async_initiate<const asio::use_awaitable_t<>&, void()>(
      [state](auto handler) {
        auto parked = std::make_unique<Parked<decltype(handler)>>(std::move(handler));
        std::unique_lock lock(state->mutex);
        // Looks again under the lock, because a push may have come after next() released it. That
        // push found no parked writer to wake, so parking now would leave its text waiting.
        if (!writer_has_news(*state)) {
          state->parked = std::move(parked);
          return;
        }
        lock.unlock();
        parked->resume();
      },
      asio::use_awaitable);
}

void wake(std::unique_ptr<detail::ParkedWriter> parked) {
  if (parked) parked->resume();
}

}  // namespace

void WriterWakeups::add(std::unique_ptr<detail::ParkedWriter> writer) {
  // A chunk is opened only to receive a writer, so none is empty and front() in the destructor is
  // valid. For example, 32 writers form chunks of 15, 15 and 2.
  if (chunks_.empty() || chunks_.back().size() == WRITERS_PER_WAKEUP) chunks_.emplace_back();
  chunks_.back().push_back(std::move(writer));
}

WriterWakeups::~WriterWakeups() {
  for (auto& writers : chunks_) {
    // Taken before the capture below moves the vector away.
    const auto first = writers.front()->executor();
    asio::post(first, [writers = std::move(writers)] {
      for (const auto& writer : writers) writer->resume_here();
    });
  }
}

OutgoingSender& OutgoingSender::operator=(OutgoingSender&& other) noexcept {
  if (this != &other) {
    close();
    state_ = std::move(other.state_);
  }
  return *this;
}

OutgoingSender::~OutgoingSender() { close(); }

bool OutgoingSender::push(std::string text, WriterWakeups& wakeups) {
  std::lock_guard lock(state_->mutex);
  if (state_->receiver_gone) return false;
  state_->texts.push_back(std::move(text));
  // Moving the pointer out leaves it null, so further pushes before the writer parks again only
  // append their text.
  if (state_->parked) wakeups.add(std::move(state_->parked));
  return true;
}

// Marks the end under the lock but wakes the writer and runs the callback after releasing it, so
// neither runs with the queue's mutex held. A moved-from or already closed sender has no state and
// does nothing.
void OutgoingSender::close() {
  if (!state_) return;
  std::unique_ptr<detail::ParkedWriter> parked;
  std::function<void()> on_closed;
  {
    std::lock_guard lock(state_->mutex);
    state_->sender_gone = true;
    parked = std::move(state_->parked);
    on_closed = std::move(state_->on_closed);
  }
  wake(std::move(parked));
  if (on_closed) on_closed();
  state_.reset();
}

asio::awaitable<std::optional<std::string>> OutgoingReceiver::next() {
  for (;;) {
    {
      std::lock_guard lock(state_->mutex);
      if (state_->aborted || state_->receiver_gone) co_return std::nullopt;
      // Texts are looked at before sender_gone, so a queue closed with two texts left still yields
      // both and then nothing. An abort is checked earlier and skips them.
      if (!state_->texts.empty()) {
        std::string text = std::move(state_->texts.front());
        state_->texts.pop_front();
        co_return text;
      }
      if (state_->sender_gone) co_return std::nullopt;
    }
    // Waking only means that something changed; the loop then finds out what under the lock.
    co_await wait_for_news(state_);
  }
}

bool OutgoingReceiver::aborted() const {
  std::lock_guard lock(state_->mutex);
  return state_->aborted;
}

void OutgoingReceiver::release() {
  // A moved-from receiver has no state, and its destructor still comes through here.
  if (!state_) return;
  std::lock_guard lock(state_->mutex);
  state_->receiver_gone = true;
  state_->texts.clear();
}

void WriterHandle::abort() {
  std::unique_ptr<detail::ParkedWriter> parked;
  {
    std::lock_guard lock(state_->mutex);
    state_->aborted = true;
    // A writer busy sending is not parked; it sees the flag at its next call of next().
    parked = std::move(state_->parked);
  }
  wake(std::move(parked));
}

OutgoingQueue make_outgoing_queue(std::function<void()> on_closed) {
  auto state = std::make_shared<detail::QueueState>();
  state->on_closed = std::move(on_closed);
  return {OutgoingSender(state), OutgoingReceiver(state), WriterHandle(state)};
}

}  // namespace lumor::classroom
