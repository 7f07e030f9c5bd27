#pragma once

#include <cstddef>
#include <span>

namespace quendrix::saving {

// The file that one extractor fills. The destination rules stand behind it: they resolve the
// target name (replace window, automatic rename), create missing folders, handle long paths
// and a full destination, and count the file as saved, skipped or failed.
class FileTarget {
 public:
  enum class OpenResult {
    Opened,      // write() may be called now
    Skip,        // the name resolution or the long-path window chose to leave the file out
    Failed,      // the file could not be created; it counts as failed
    StopSaving,  // the destination is full: the whole save stops
  };

  virtual ~FileTarget() = default;

  // Resolves the name and opens the file for writing, creating or truncating it.
  virtual OpenResult open() = 0;
  // Appends bytes to the opened file. False when the write failed (a full disk, an I/O error,
  // a file-size limit); the target has then taken the matching path and the extractor stops
  // writing this file.
  virtual bool write(std::span<const std::byte> bytes) = 0;
  // Closes the opened file with what it holds.
  virtual void close() = 0;
  // An entry without data: an empty file at the target, created without the name resolution
  // and never replacing an existing file of the same name.
  virtual void createEmpty() = 0;
};

}  // namespace quendrix::saving
