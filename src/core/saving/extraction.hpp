#pragma once

#include <atomic>
#include <cstdint>
#include <functional>

namespace quendrix::saving {

// The flags of a save, written by whoever drives it and polled by the extractors before
// every block. A set skip flag abandons the current file and is cleared by the extractor.
struct ExtractionControl {
  const std::atomic<bool>* stopSaving = nullptr;
  std::atomic<bool>* skip = nullptr;
  // Called after every block written, with the bytes of the current file written so far.
  std::function<void(std::uint64_t written)> onBytes{};
};

enum class ExtractResult {
  Complete,     // every byte of the given size was written
  Short,        // written, but shorter: a failed read ended it, or the runs ran out
  Empty,        // an entry without data: the empty file was created
  NotWritten,   // nothing to write: the record could not be read or its data does not fit
  Skipped,      // the target said skip, or the skip flag was set
  Stopped,      // the stop flag was set, or the destination filled up
  WriteFailed,  // the file could not be created or a write failed
};

}  // namespace quendrix::saving
