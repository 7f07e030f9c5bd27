#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <stop_token>

#include "progress_sink.hpp"
#include "storage/media_removed.hpp"
#include "storage/scan_reader.hpp"
#include "storage/sector.hpp"

namespace quendrix::storage {

// What a scan does with a block whose read failed.
enum class ReadFailurePolicy {
  ZeroFill,  // hand the block to the visitors as zeros
  Ask,       // ask the media-removed decision: dismiss (zeros), cancel, retry, retry always
  Retry,     // open the source again and read the block once more; zeros if it still fails
  Skip,      // pass the block over: the visitors never see it
};

// The blocks of a scan. Block k starts at first + k * stride (stride 0: the blocks follow one
// another) and holds blockSectors sectors, the last one cut at end.
struct ScanPlan {
  SectorNumber first = 0;
  SectorNumber end = 0;  // exclusive
  std::uint32_t blockSectors = kDefaultBlockSectors;
  std::uint64_t strideSectors = 0;
  // Progress counts blocks instead of sectors (a sparse scan over cylinders, say).
  bool progressInBlocks = false;

  std::uint64_t stride() const { return strideSectors != 0 ? strideSectors : blockSectors; }
  std::uint64_t blockCount() const;
};

// One block as the visitors get it.
struct ScannedBlock {
  SectorNumber firstSector = 0;
  std::span<const std::byte> bytes;  // the block's whole sectors
  std::size_t readBytes = 0;         // delivered by the source; the rest is zeros
  bool unreadable = false;           // the read failed; bytes are zeros
};

// Returns false to end the scan after this block. The bytes are valid only during the call.
using ScanVisitor = std::function<bool(const ScannedBlock&)>;

enum class ReadAheadMode { Auto, Always, Never };

struct ScanOptions {
  ReadFailurePolicy onFailure = ReadFailurePolicy::Skip;
  // Ask: where the question goes (required for Ask). It is asked on the thread that reads:
  // the read-ahead thread once it runs.
  MediaRemovedDecision* decision = nullptr;
  // Ask: with an open source and fewer than this many sectors left from the failed block to
  // the end, the block is zero-filled without asking.
  std::uint64_t askFromSectorsLeft = 0;
  // Buffers the read-ahead cycles through, 2 to 4: one being searched, the rest being read.
  unsigned buffers = 3;
  // Auto reads the first blocks on the scan's own thread and starts the read-ahead only when
  // they come slowly, as from a real disk. Data already in memory (a cached image) is read
  // fastest into one buffer that stays in the processor's cache.
  ReadAheadMode readAhead = ReadAheadMode::Auto;
  ProgressSink* progress = nullptr;           // called after every block, on the scan's thread
  std::function<std::uint64_t()> foundCount;  // the "found" figure passed with the progress
};

enum class ScanEnd {
  Completed,       // every block was visited
  Stopped,         // the stop token was set
  Cancelled,       // a read failed and the decision was "Cancel Searching"
  EndedByVisitor,  // a visitor returned false
};

struct ScanSummary {
  ScanEnd end = ScanEnd::Completed;
  std::uint64_t blocksVisited = 0;
  std::uint64_t unreadableSectors = 0;  // sectors of blocks whose read failed for good
  std::optional<SectorNumber> firstUnreadable;
  std::optional<SectorNumber> cancelledAt;  // the block whose failure cancelled the scan

  bool stopped() const { return end != ScanEnd::Completed; }
};

// The one sequential read loop of the long scans. Reads the plan's blocks from the reader in
// page-aligned buffers on a second thread, a few blocks ahead of the visitors, and hands them
// over in order on the calling thread. Polls the stop token before every block, reports
// progress after it, and applies the read-failure policy. The reader belongs to the scan's
// read-ahead thread while run() is running (a retry may reopen it); the caller gets it back
// when run() returns.
class SequentialScan {
 public:
  SequentialScan(ScanReader& reader, ScanOptions options);

  ScanSummary run(const ScanPlan& plan, std::stop_token stop, const ScanVisitor& visitor);
  // Hands every block to each visitor in turn; the scan ends when any returns false.
  ScanSummary run(const ScanPlan& plan, std::stop_token stop,
                  std::span<const ScanVisitor> visitors);

 private:
  ScanReader& reader_;
  ScanOptions options_;
};

}  // namespace quendrix::storage
