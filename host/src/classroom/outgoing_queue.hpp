#pragma once
// A client's outgoing queue: unbounded FIFO of texts, one sending end (kept in the ClientMap),
// one receiving end (kept by the client's writer). Pushing never waits.
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "classroom/asio.hpp"

namespace lumor::classroom {

namespace detail {
// The writer's suspended `next`, kept until a text or the end arrives.
class ParkedWriter {
 public:
  virtual ~ParkedWriter() = default;
  // Hands the writer to its own executor to go on.
  virtual void resume() = 0;
};

struct QueueState {
  std::mutex mutex;
  std::deque<std::string> texts;
  bool sender_gone = false;
  bool receiver_gone = false;
  bool aborted = false;
  std::unique_ptr<ParkedWriter> parked;
  std::function<void()> on_closed;
};
}  // namespace detail

class OutgoingSender {
 public:
  explicit OutgoingSender(std::shared_ptr<detail::QueueState> state) : state_(std::move(state)) {}
  OutgoingSender(OutgoingSender&&) noexcept = default;
  OutgoingSender& operator=(OutgoingSender&& other) noexcept;
  ~OutgoingSender();

  // False when the receiving end is gone; the text is then discarded.
  bool push(std::string text);

 private:
  void close();
  std::shared_ptr<detail::QueueState> state_;
};

class OutgoingReceiver {
 public:
  explicit OutgoingReceiver(std::shared_ptr<detail::QueueState> state) : state_(std::move(state)) {}
  OutgoingReceiver(OutgoingReceiver&&) noexcept = default;
  OutgoingReceiver& operator=(OutgoingReceiver&&) = delete;
  ~OutgoingReceiver() { release(); }

  // The next text; nothing once the queue is closed and drained, or aborted. While it waits, the
  // awaiting coroutine keeps its executor's work count up.
  asio::awaitable<std::optional<std::string>> next();
  bool aborted() const;
  // From now on pushes fail and are not counted.
  void release();

 private:
  std::shared_ptr<detail::QueueState> state_;
};

// Lets the client task stop its writer at once, without a close frame.
class WriterHandle {
 public:
  explicit WriterHandle(std::shared_ptr<detail::QueueState> state) : state_(std::move(state)) {}
  void abort();

 private:
  std::shared_ptr<detail::QueueState> state_;
};

struct OutgoingQueue {
  OutgoingSender sender;
  OutgoingReceiver receiver;
  WriterHandle writer;
};

// `on_closed` runs once the sending end is gone, on the thread that dropped it (which may hold
// the ClientMap's lock).
OutgoingQueue make_outgoing_queue(std::function<void()> on_closed = {});

}  // namespace lumor::classroom
