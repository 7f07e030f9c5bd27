#include "storage/sequential_scan.hpp"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "storage/scan_block.hpp"

namespace quendrix::storage {
namespace {

enum class SlotState { Free, Filled };

enum class ReadResult { Read, ZeroFilled, Skipped, Cancelled };

struct Slot {
  explicit Slot(std::size_t bytes) : buffer(bytes) {}
  ScanBlock buffer;
  SlotState state = SlotState::Free;
  SectorNumber first = 0;
  std::size_t sectors = 0;
  std::size_t readBytes = 0;
  ReadResult result = ReadResult::Read;
};

}  // namespace

std::uint64_t ScanPlan::blockCount() const {
  if (end <= first || blockSectors == 0) return 0;
  return (end - first - 1) / stride() + 1;
}

SequentialScan::SequentialScan(ScanReader& reader, ScanOptions options)
    : reader_(reader), options_(std::move(options)) {
  options_.buffers = std::clamp(options_.buffers, 2u, 4u);
  if (options_.onFailure == ReadFailurePolicy::Ask && options_.decision == nullptr) {
    options_.onFailure = ReadFailurePolicy::ZeroFill;
  }
}

namespace {

// The state the two threads share; every field below the mutex is guarded by it, and a
// slot's buffer belongs to the thread that took it: the reader while Free, the visitors'
// thread while Filled.
class ReadAhead {
 public:
  ReadAhead(ScanReader& reader, const ScanOptions& options, const ScanPlan& plan)
      : reader_(reader), options_(options), plan_(plan) {
    const std::size_t bytes = std::size_t{plan.blockSectors} * kSectorSize;
    slots_.reserve(options.buffers);
    for (unsigned i = 0; i < options.buffers; ++i) slots_.emplace_back(bytes);
  }

  // The read-ahead thread, from block `from` on.
  void produce(std::stop_token stop, std::uint64_t from) {
    const std::uint64_t blocks = plan_.blockCount();
    for (std::uint64_t k = from; k < blocks; ++k) {
      Slot* slot = &slots_[k % slots_.size()];
      {
        std::unique_lock lock(mutex_);
        readerWaiting_ = true;
        const bool free = freed_.wait(lock, stop, [&] { return slot->state == SlotState::Free; });
        readerWaiting_ = false;
        if (!free) return;
      }
      fill(*slot, k, stop);
      if (stop.stop_requested()) return;
      const bool last = slot->result == ReadResult::Cancelled || k + 1 == blocks;
      publish([&] {
        slot->state = SlotState::Filled;
        finished_ = last;
      });
      if (last) return;
    }
    publish([&] { finished_ = true; });
  }

  // Reads block k into the slot.
  void fill(Slot& slot, std::uint64_t k, const std::stop_token& stop) {
    slot.first = plan_.first + k * plan_.stride();
    slot.sectors = static_cast<std::size_t>(
        std::min<std::uint64_t>(plan_.blockSectors, plan_.end - slot.first));
    slot.result = readBlock(slot, stop);
  }

  // Without read-ahead: block k read on the caller's thread into the slot it will take once
  // the read-ahead runs, so that the hand-over needs no copy.
  Slot* readInline(std::uint64_t k, const std::stop_token& stop) {
    Slot& slot = slots_[k % slots_.size()];
    fill(slot, k, stop);
    return &slot;
  }

  // The next filled slot in block order, or nullptr when the reader has finished or stop is
  // requested.
  Slot* next(std::uint64_t k, std::stop_token stop) {
    std::unique_lock lock(mutex_);
    Slot& slot = slots_[k % slots_.size()];
    consumerWaiting_ = true;
    filled_.wait(lock, stop, [&] { return slot.state == SlotState::Filled || finished_; });
    consumerWaiting_ = false;
    if (stop.stop_requested() || slot.state != SlotState::Filled) return nullptr;
    return &slot;
  }

  void release(Slot& slot) {
    bool wake = false;
    {
      std::lock_guard lock(mutex_);
      slot.state = SlotState::Free;
      wake = readerWaiting_;
    }
    // Each side only wakes the other when it waits: most hand-overs need no system call.
    if (wake) freed_.notify_one();
  }

 private:
  ReadResult readBlock(Slot& slot, const std::stop_token& stop) {
    auto bytes = slot.buffer.bytes().first(slot.sectors * kSectorSize);
    if (auto got = reader_.read(slot.first, bytes)) {
      slot.readBytes = *got;
      return ReadResult::Read;
    }
    slot.readBytes = 0;
    std::fill(bytes.begin(), bytes.end(), std::byte{0});
    switch (options_.onFailure) {
      case ReadFailurePolicy::ZeroFill:
        return ReadResult::ZeroFilled;
      case ReadFailurePolicy::Skip:
        return ReadResult::Skipped;
      case ReadFailurePolicy::Retry:
        return retry(slot, bytes);
      case ReadFailurePolicy::Ask:
        break;
    }
    if (reader_.isOpen() && plan_.end - slot.first < options_.askFromSectorsLeft) {
      return ReadResult::ZeroFilled;
    }
    if (stop.stop_requested()) return ReadResult::ZeroFilled;
    switch (options_.decision->decide()) {
      case MediaRemovedChoice::Cancel:
        return ReadResult::Cancelled;
      case MediaRemovedChoice::Dismissed:
        return ReadResult::ZeroFilled;
      case MediaRemovedChoice::Retry:
      case MediaRemovedChoice::RetryAlways:
        return retry(slot, bytes);
    }
    return ReadResult::ZeroFilled;
  }

  ReadResult retry(Slot& slot, std::span<std::byte> bytes) {
    if (reader_.reopen()) {
      if (auto got = reader_.read(slot.first, bytes)) {
        slot.readBytes = *got;
        return ReadResult::Read;
      }
    }
    std::fill(bytes.begin(), bytes.end(), std::byte{0});
    return ReadResult::ZeroFilled;
  }

  ScanReader& reader_;
  const ScanOptions& options_;
  const ScanPlan& plan_;
  std::vector<Slot> slots_;

  template <typename Change>
  void publish(Change change) {
    bool wake = false;
    {
      std::lock_guard lock(mutex_);
      change();
      wake = consumerWaiting_;
    }
    if (wake) filled_.notify_one();
  }

  std::mutex mutex_;
  std::condition_variable_any filled_;  // the visitors' thread waits here for a block
  std::condition_variable_any freed_;   // the read-ahead thread waits here for a buffer
  bool readerWaiting_ = false;
  bool consumerWaiting_ = false;
  bool finished_ = false;
};

// Blocks read on the scan's thread before Auto decides on the read-ahead.
constexpr std::uint64_t kProbeBlocks = 8;

// Reads slower than memory copies come from a device: reading ahead then overlaps the
// waiting with the searching. Cached data comes at several GiB/s.
bool comesSlowly(std::uint64_t bytes, std::chrono::steady_clock::duration took) {
  constexpr double kCachedBytesPerSecond = 1.5 * 1024 * 1024 * 1024;
  const double seconds = std::chrono::duration<double>(took).count();
  return seconds > 0 && static_cast<double>(bytes) / seconds < kCachedBytesPerSecond;
}

}  // namespace

ScanSummary SequentialScan::run(const ScanPlan& plan, std::stop_token stop,
                                std::span<const ScanVisitor> visitors) {
  return run(plan, std::move(stop), [visitors](const ScannedBlock& block) {
    for (const auto& visit : visitors) {
      if (!visit(block)) return false;
    }
    return true;
  });
}

ScanSummary SequentialScan::run(const ScanPlan& plan, std::stop_token stop,
                                const ScanVisitor& visitor) {
  ScanSummary summary;
  const std::uint64_t blocks = plan.blockCount();
  if (blocks == 0) return summary;
  const std::uint64_t total = plan.progressInBlocks ? blocks : plan.end - plan.first;

  ReadAhead ahead(reader_, options_, plan);
  // The read-ahead stops with the scan, and whenever the scan ends, before its thread is
  // joined. It may start after the first blocks, so the stop reaches it through a source of
  // its own rather than through the thread object.
  std::stop_source readerStop;
  std::optional<std::jthread> thread;
  struct StopReader {
    std::stop_source& source;
    ~StopReader() { source.request_stop(); }
  } stopReader{readerStop};
  std::stop_callback forward(stop, [&readerStop] { readerStop.request_stop(); });
  const auto startReadAhead = [&](std::uint64_t from) {
    thread.emplace(
        [&ahead, from, token = readerStop.get_token()] { ahead.produce(token, from); });
  };
  if (options_.readAhead == ReadAheadMode::Always) startReadAhead(0);
  // Auto: the first blocks are read here and timed.
  std::chrono::steady_clock::duration readTime{};
  std::uint64_t readBytes = 0;

  for (std::uint64_t k = 0; k < blocks; ++k) {
    if (stop.stop_requested()) {
      summary.end = ScanEnd::Stopped;
      break;
    }
    const bool inlineRead = !thread.has_value();
    Slot* slot = nullptr;
    if (inlineRead) {
      const auto before = std::chrono::steady_clock::now();
      slot = ahead.readInline(k, stop);
      readTime += std::chrono::steady_clock::now() - before;
      readBytes += slot->sectors * kSectorSize;
    } else {
      slot = ahead.next(k, stop);
    }
    if (slot == nullptr) {
      summary.end = stop.stop_requested() ? ScanEnd::Stopped : ScanEnd::Completed;
      break;
    }
    if (slot->result == ReadResult::Cancelled) {
      summary.end = ScanEnd::Cancelled;
      summary.cancelledAt = slot->first;
      summary.unreadableSectors += slot->sectors;
      if (!summary.firstUnreadable) summary.firstUnreadable = slot->first;
      break;
    }
    const bool unreadable = slot->result != ReadResult::Read;
    if (unreadable) {
      summary.unreadableSectors += slot->sectors;
      if (!summary.firstUnreadable) summary.firstUnreadable = slot->first;
    }
    bool goOn = true;
    if (slot->result != ReadResult::Skipped) {
      const ScannedBlock block{slot->first, slot->buffer.bytes().first(slot->sectors * kSectorSize),
                               slot->readBytes, unreadable};
      ++summary.blocksVisited;
      goOn = visitor(block);
    }
    const SectorNumber blockEnd = slot->first + slot->sectors;
    if (!inlineRead) ahead.release(*slot);
    if (!goOn) {
      summary.end = ScanEnd::EndedByVisitor;
      break;
    }
    if (inlineRead && options_.readAhead == ReadAheadMode::Auto && k + 1 == kProbeBlocks &&
        k + 1 < blocks && comesSlowly(readBytes, readTime)) {
      startReadAhead(k + 1);
    }
    if (options_.progress != nullptr) {
      const std::uint64_t done = plan.progressInBlocks ? k + 1 : blockEnd - plan.first;
      options_.progress->progress(done, total, options_.foundCount ? options_.foundCount() : 0);
    }
  }
  return summary;
}

}  // namespace quendrix::storage
