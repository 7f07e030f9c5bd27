/*
 * A single worker thread, started by the first add, hashes queued paths one at a time. It stores
 * each result at the index the path got when added, so finish returns them in add order. The
 * queue, results and counters are all guarded by mutex_. ready_ wakes the worker for new paths and
 * wakes finish as results arrive.
 */
#include "carving/file_digests.hpp"

#include "carving/carving_report.hpp"

namespace quendrix::carving {

FileDigests::~FileDigests() {
  if (worker_.joinable()) {
    // The stop makes the worker's wait return false, so paths still queued are never hashed.
    worker_.request_stop();
    worker_.join();
  }
}

void FileDigests::add(std::filesystem::path path) {
  {
    std::lock_guard lock(mutex_);
    queue_.emplace_back(added_++, std::move(path));
    // The slot must exist before the worker can write to digests_[index].
    digests_.resize(added_);
  }
  if (!worker_.joinable()) {
    worker_ = std::jthread([this](std::stop_token stop) { work(stop); });
  }
  ready_.notify_all();
}

std::vector<std::string> FileDigests::finish() {
  std::unique_lock lock(mutex_);
  // With nothing added, done_ equals added_ at once and an empty vector is returned.
  ready_.wait(lock, [this] { return done_ == added_; });
  return digests_;
}

void FileDigests::work(std::stop_token stop) {
  std::unique_lock lock(mutex_);
  while (true) {
    if (!ready_.wait(lock, stop, [this] { return !queue_.empty(); })) return;
    auto [index, path] = std::move(queue_.front());
    queue_.pop_front();
    // Hashing runs unlocked so add and finish are not held up by file reads.
    lock.unlock();
    std::string digest = CarvingReport::md5Of(path).value_or("");
    lock.lock();
    digests_[index] = std::move(digest);
    ++done_;
    ready_.notify_all();
  }
}

}  // namespace quendrix::carving
