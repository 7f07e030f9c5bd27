#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace quendrix::saving {

// What went wrong with one operation on the destination, whatever the system calls it.
enum class DestinationError {
  None,
  AlreadyExists,  // the folder or file is there already
  NotFound,       // a folder on the way is missing
  NameTooLong,    // the path or one of its names is longer than the system takes
  NoSpace,        // the destination is full
  Io,             // the device failed
  FileTooBig,     // the file grew past what the system or a limit allows
  Other,
};

// The longest path and the longest single name the destination takes, in bytes.
struct PathLimits {
  std::size_t maxPathBytes = 4095;
  std::size_t maxNameBytes = 255;
};

// One file open for writing.
class DestinationFile {
 public:
  virtual ~DestinationFile() = default;
  // Writes every byte or says why not.
  virtual DestinationError write(std::span<const std::byte> bytes) = 0;
  // Flushes and closes; a failure that showed only now is reported here.
  virtual DestinationError close() = 0;
};

// The file system that recovered data is written to. Paths are absolute, with '/' between
// names. Nothing here is ever used on the device being recovered.
class DestinationFileSystem {
 public:
  enum class OpenMode {
    Truncate,   // create, or empty an existing file
    Exclusive,  // create only; AlreadyExists when the file is there
  };

  virtual ~DestinationFileSystem() = default;

  // Creates one folder; its parent must exist.
  virtual DestinationError makeFolder(const std::string& path) = 0;
  // Removes an empty folder.
  virtual DestinationError removeFolder(const std::string& path) = 0;
  // Whether anything (file or folder) is at the path.
  virtual bool exists(const std::string& path) = 0;
  virtual DestinationError openForWrite(const std::string& path, OpenMode mode,
                                        std::unique_ptr<DestinationFile>& file) = 0;
  virtual DestinationError removeFile(const std::string& path) = 0;
  // Sets a written file's modification time, in seconds since 1970 (UTC).
  virtual void setModifiedTime(const std::string& path, std::int64_t unixSeconds) = 0;
  virtual PathLimits limits() const = 0;
};

}  // namespace quendrix::saving
