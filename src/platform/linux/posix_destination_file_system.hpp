#pragma once

#include <string>

#include "saving/destination_file_system.hpp"

namespace quendrix::platform {

// The destination of a save on this system: POSIX calls, with errno mapped to the
// destination's error kinds (ENAMETOOLONG for a path or name too long, ENOSPC and EDQUOT for
// a full disk, EFBIG for a file-size limit). Paths are limited to PATH_MAX - 1 bytes, names
// to NAME_MAX bytes.
class PosixDestinationFileSystem final : public saving::DestinationFileSystem {
 public:
  saving::DestinationError makeFolder(const std::string& path) override;
  saving::DestinationError removeFolder(const std::string& path) override;
  bool exists(const std::string& path) override;
  saving::DestinationError openForWrite(const std::string& path, OpenMode mode,
                                        std::unique_ptr<saving::DestinationFile>& file) override;
  saving::DestinationError removeFile(const std::string& path) override;
  void setModifiedTime(const std::string& path, std::int64_t unixSeconds) override;
  saving::PathLimits limits() const override;
};

saving::DestinationError destinationErrorOf(int error);

}  // namespace quendrix::platform
