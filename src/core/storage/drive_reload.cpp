/*
 * Reloads the drive list after a device arrives. reload() waits through the injected sleeper and
 * then refreshes the list. retry() lets only one reload run at a time, and onArrival() retries
 * only while a device is awaited.
 */
#include "storage/drive_reload.hpp"

#include <condition_variable>
#include <mutex>
#include <thread>

namespace quendrix::storage {

Sleeper threadSleeper() {
  return [](std::chrono::milliseconds delay) { std::this_thread::sleep_for(delay); };
}

Sleeper stoppableSleeper(std::stop_token stop) {
  return [stop](std::chrono::milliseconds delay) {
    std::mutex mutex;
    std::condition_variable wake;
    // Locking before notifying keeps the wake from falling between the predicate check and the
    // wait. A stop that was already requested fires this at once.
    std::stop_callback onStop(stop, [&] {
      std::lock_guard guard(mutex);
      wake.notify_all();
    });
    std::unique_lock lock(mutex);
    wake.wait_for(lock, delay, [&stop] { return stop.stop_requested(); });
  };
}

DriveReloader::DriveReloader(DriveList& list, Sleeper sleeper)
    : list_(list), sleeper_(std::move(sleeper)) {}

bool DriveReloader::reload() {
  if (list_.building()) return false;
  list_.clearListedFlag();
  sleeper_(kReloadDelay);
  return list_.refresh(RefreshReason::FirstFill)->holdsDrives();
}

bool DriveReloader::retry() {
  if (list_.building()) return false;
  bool expected = false;
  // A caller that arrives while another retry runs finds true here and returns false without
  // reloading.
  if (!retrying_.compare_exchange_strong(expected, true)) return false;
  const bool found = reload();
  if (found) waiting_ = false;
  retrying_ = false;
  return found;
}

void DriveReloader::onArrival() {
  if (waiting_) retry();
}

}  // namespace quendrix::storage
