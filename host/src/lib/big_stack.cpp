/*
 * Runs work on a raw pthread, because std::thread has no way to set a stack size.
 */
#include "lib/big_stack.hpp"

#include <pthread.h>

#include <cstring>

namespace lumor {
namespace {
// The pointer refers to the caller's own function object, which stays alive because the caller is
// blocked in pthread_join.
void* trampoline(void* work) {
  (*static_cast<const std::function<void()>*>(work))();
  return nullptr;
}
}  // namespace

fw::Status run_on_big_stack(std::size_t bytes, const std::function<void()>& work) {
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  // pthread calls return their error code instead of setting errno, so a refused size skips the
  // creation and its code goes to strerror.
  int failed = pthread_attr_setstacksize(&attributes, bytes);
  pthread_t thread{};
  if (!failed) failed = pthread_create(&thread, &attributes, trampoline, const_cast<std::function<void()>*>(&work));
  pthread_attr_destroy(&attributes);
  if (failed) return fw::Error{std::strerror(failed)};
  pthread_join(thread, nullptr);
  return {};
}

}  // namespace lumor
