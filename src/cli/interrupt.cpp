#include "interrupt.hpp"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <mutex>

namespace quendrix::cli {
namespace {

// Raised by the signal handler, read by the watching thread: a lock-free atomic is both
// async-signal-safe and free of data races between threads.
std::atomic<int> gSignalled{0};
static_assert(std::atomic<int>::is_always_lock_free);

extern "C" void onSignal(int) {
  gSignalled.store(1, std::memory_order_relaxed);
}

}  // namespace

InterruptWatch::InterruptWatch(std::stop_source source) {
  gSignalled.store(0);
  struct sigaction sa {};
  sa.sa_handler = onSignal;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);
  watcher_ = std::jthread([source](std::stop_token self) mutable {
    // Waits on the stop token, so that the end of a command does not wait out a poll.
    std::mutex mutex;
    std::condition_variable_any wake;
    std::unique_lock lock(mutex);
    while (!self.stop_requested()) {
      if (gSignalled.load(std::memory_order_relaxed) != 0) {
        source.request_stop();
        return;
      }
      wake.wait_for(lock, self, std::chrono::milliseconds(50), [] { return false; });
    }
  });
}

InterruptWatch::~InterruptWatch() {
  watcher_.request_stop();
  if (watcher_.joinable()) watcher_.join();
  std::signal(SIGINT, SIG_DFL);
  std::signal(SIGTERM, SIG_DFL);
}

bool InterruptWatch::interrupted() {
  return gSignalled.load(std::memory_order_relaxed) != 0;
}

}  // namespace quendrix::cli
