#pragma once
// The asynchronous runtime shared by task commands and the classroom: one io_context, a few threads.
#include <utility>  // before asio: boost 1.74 misses it in awaitable.hpp
#include <boost/asio/io_context.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <functional>
#include <thread>
#include <vector>

namespace lumor::fw {

// Measured on a full class: one broadcast is several times slower with a thread per core than
// with four (the threads take turns at the reactor), and four still leave workers free while
// two file dialogs hold theirs.
inline constexpr unsigned RUNTIME_THREADS = 4;

class Runtime {
 public:
  explicit Runtime(unsigned threads);
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  boost::asio::io_context& io() { return io_; }
  // Runs `work` detached on a worker thread.
  void spawn(std::function<void()> work);

 private:
  boost::asio::io_context io_;
  boost::asio::executor_work_guard<boost::asio::io_context::executor_type> guard_;
  std::vector<std::thread> threads_;
};

}  // namespace lumor::fw
