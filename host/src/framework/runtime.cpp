/*
 * Runs posted work on a fixed set of threads sharing one io_context; the work guard keeps them
 * waiting while nothing is queued.
 */
#include "framework/runtime.hpp"

#include <boost/asio/post.hpp>

namespace lumor::fw {

Runtime::Runtime(unsigned threads) : guard_(boost::asio::make_work_guard(io_)) {
  for (unsigned i = 0; i < threads; ++i) threads_.emplace_back([this] { io_.run(); });
}

Runtime::~Runtime() {
  guard_.reset();
  // Queued work is dropped; work already running is waited for by the joins.
  io_.stop();
  for (auto& t : threads_) t.join();
}

void Runtime::spawn(std::function<void()> work) { boost::asio::post(io_, std::move(work)); }

}  // namespace lumor::fw
