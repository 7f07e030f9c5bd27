#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace quendrix::carving {

// Takes the MD5 of written files on a thread of its own, so that hashing what was carved
// overlaps the search of what follows. Files are numbered in the order they are given.
class FileDigests {
 public:
  FileDigests() = default;
  ~FileDigests();
  FileDigests(const FileDigests&) = delete;
  FileDigests& operator=(const FileDigests&) = delete;

  // Queues the file as number `count so far`; it must not change until finish().
  void add(std::filesystem::path path);
  // Waits for every file queued: their MD5s in order, empty for a file that could not be read.
  std::vector<std::string> finish();

 private:
  void work(std::stop_token stop);

  std::mutex mutex_;
  std::condition_variable_any ready_;
  std::deque<std::pair<std::size_t, std::filesystem::path>> queue_;
  std::vector<std::string> digests_;
  std::size_t added_ = 0;
  std::size_t done_ = 0;
  std::jthread worker_;  // last: it stops and joins before the members it uses go
};

}  // namespace quendrix::carving
