#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <string>

#include "saving/file_target.hpp"

namespace quendrix::test {

// A file target that keeps the written bytes in memory and records how it was used. It can
// refuse the open, and fail a write once the file would grow past a limit (as a full disk or a
// file-size limit does), optionally setting a stop flag as a full destination does.
class MemoryFileTarget final : public saving::FileTarget {
 public:
  // What open() answers.
  OpenResult openResult = OpenResult::Opened;
  // A write that would take the file past this many bytes fails and writes nothing.
  std::uint64_t writeLimit = std::numeric_limits<std::uint64_t>::max();
  // Set when a write fails, when given.
  std::atomic<bool>* stopOnWriteFailure = nullptr;

  std::string bytes;  // the file's content
  int opens = 0;
  int closes = 0;
  int writes = 0;
  int empties = 0;  // createEmpty() calls
  bool isOpen = false;

  OpenResult open() override {
    ++opens;
    if (openResult != OpenResult::Opened) return openResult;
    bytes.clear();
    isOpen = true;
    return openResult;
  }

  bool write(std::span<const std::byte> data) override {
    ++writes;
    if (!isOpen || bytes.size() + data.size() > writeLimit) {
      if (stopOnWriteFailure != nullptr) stopOnWriteFailure->store(true);
      return false;
    }
    bytes.append(reinterpret_cast<const char*>(data.data()), data.size());
    return true;
  }

  void close() override {
    ++closes;
    isOpen = false;
  }

  void createEmpty() override { ++empties; }
};

}  // namespace quendrix::test
