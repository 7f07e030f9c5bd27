#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "recoverylog/log_file_target.hpp"

namespace quendrix::platform {

// A file written under a temporary name in the target's own folder and renamed over the
// target on commit. Dropped before commit, or after a failed write, the temporary file is
// removed and the target stays as it was.
class ReplacingFile final : public recoverylog::LogFileTarget {
 public:
  // nullptr, with the reason in error, when the temporary file cannot be created.
  static std::unique_ptr<ReplacingFile> create(const std::filesystem::path& target,
                                               std::error_code& error);
  ~ReplacingFile() override;
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;

  bool write(std::span<const std::byte> bytes) override;
  bool commit() override;
  std::string error() const override { return error_.message(); }

 private:
  ReplacingFile(std::filesystem::path target, std::filesystem::path temporary, int fd);
  bool failWith(int errorNumber);

  std::filesystem::path target_;
  std::filesystem::path temporary_;
  int fd_ = -1;
  bool committed_ = false;
  std::error_code error_;
};

}  // namespace quendrix::platform
