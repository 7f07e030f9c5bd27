/*
 * Sleeps on a condition variable that nothing notifies, so only a stop request or the end of the
 * grace wakes it.
 */
#include "interrupted_call.hpp"

#include <condition_variable>
#include <mutex>

namespace quendrix::platform {

bool stopArrivesWithin(const std::stop_token& stop, std::chrono::milliseconds grace) {
  if (!stop.stop_possible()) return false;
  std::mutex mutex;
  std::condition_variable_any wake;
  std::unique_lock lock(mutex);
  return wake.wait_for(lock, stop, grace, [] { return false; }) || stop.stop_requested();
}

}  // namespace quendrix::platform
