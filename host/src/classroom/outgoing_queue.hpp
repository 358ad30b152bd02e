#pragma once
// A client's outgoing queue: unbounded FIFO of texts, one sending end (kept in the ClientMap),
// one receiving end (kept by the client's writer). Pushing never waits.
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "classroom/asio.hpp"

namespace lumor::classroom {

namespace detail {
// The writer's suspended `next`, kept until a text or the end arrives.
class ParkedWriter {
 public:
  virtual ~ParkedWriter() = default;
  virtual asio::any_io_executor executor() const = 0;
  // Hands the writer to its own executor to go on later.
  virtual void resume() = 0;
  // Lets the writer go on at once when its executor can run it on this thread, otherwise later.
  virtual void resume_here() = 0;
};

struct QueueState {
  std::mutex mutex;
  std::list<std::string> texts;  // unlike a deque, takes no memory while empty
  bool sender_gone = false;
  bool receiver_gone = false;
  bool aborted = false;
  std::unique_ptr<ParkedWriter> parked;
  std::function<void()> on_closed;
};
}  // namespace detail

// The writers that a round of pushes found waiting. When the round ends (at destruction), each
// few of them are resumed in turn by one task of the runtime, so the pushing thread wakes a few
// workers instead of one per writer.
class WriterWakeups {
 public:
  WriterWakeups() = default;
  WriterWakeups(const WriterWakeups&) = delete;
  WriterWakeups& operator=(const WriterWakeups&) = delete;
  ~WriterWakeups();

 private:
  friend class OutgoingSender;
  void add(std::unique_ptr<detail::ParkedWriter> writer);
  std::vector<std::vector<std::unique_ptr<detail::ParkedWriter>>> chunks_;
};

class OutgoingSender {
 public:
  explicit OutgoingSender(std::shared_ptr<detail::QueueState> state) : state_(std::move(state)) {}
  OutgoingSender(OutgoingSender&&) noexcept = default;
  OutgoingSender& operator=(OutgoingSender&& other) noexcept;
  ~OutgoingSender();

  // False when the receiving end is gone; the text is then discarded. A waiting writer is woken
  // when `wakeups` ends.
  bool push(std::string text, WriterWakeups& wakeups);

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
