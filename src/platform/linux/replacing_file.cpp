/*
 * Writes a file in place of another without leaving it half written: create opens a new temporary
 * file beside the target, write appends to it, and commit flushes it to disk, closes it and
 * renames it over the target. Until commit succeeds the target is untouched and the destructor
 * removes the temporary.
 */
#include "replacing_file.hpp"

#include "platform_factory.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <string>

namespace quendrix::platform {

std::unique_ptr<ReplacingFile> ReplacingFile::create(const std::filesystem::path& target,
                                                     std::error_code& error) {
  const auto folder = target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
  // A name of its own in the same folder, so that the rename stays on one file system; the
  // permissions are the usual ones for a new file of the user.
  static std::atomic<unsigned> counter{0};
  for (int attempt = 0;; ++attempt) {
    // For a target log.txt in process 4242 the first name is .log.txt.4242.0.tmp; the shared
    // counter gives each call and each retry a new name.
    const std::string name = "." + target.filename().string() + "." + std::to_string(::getpid()) +
                             "." + std::to_string(counter++) + ".tmp";
    const auto temporary = folder / name;
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) return std::unique_ptr<ReplacingFile>(new ReplacingFile(target, temporary, fd));
    // Only a name clash is retried, with the next counter, until attempt reaches 100; any other
    // error ends at once.
    if (errno != EEXIST || attempt >= 100) {
      error = std::error_code(errno, std::generic_category());
      return nullptr;
    }
  }
}

ReplacingFile::ReplacingFile(std::filesystem::path target, std::filesystem::path temporary, int fd)
    : target_(std::move(target)), temporary_(std::move(temporary)), fd_(fd) {}

ReplacingFile::~ReplacingFile() {
  if (fd_ >= 0) ::close(fd_);
  // After a failed commit the temporary is still removed, leaving the target as it was.
  if (!committed_) ::unlink(temporary_.c_str());
}

bool ReplacingFile::failWith(int errorNumber) {
  error_ = std::error_code(errorNumber, std::generic_category());
  return false;
}

bool ReplacingFile::write(std::span<const std::byte> bytes) {
  // Once any step has failed, writes and commit refuse.
  if (fd_ < 0 || error_) return false;
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return failWith(errno);
    }
    if (n == 0) return failWith(ENOSPC);
    bytes = bytes.subspan(static_cast<std::size_t>(n));
  }
  return true;
}

bool ReplacingFile::commit() {
  if (fd_ < 0 || error_) return false;
  // fsync comes before the rename so the target never names data still only in memory.
  if (::fsync(fd_) != 0) return failWith(errno);
  const int fd = fd_;
  // fd_ is cleared before close so the destructor never closes it again, even when close fails.
  fd_ = -1;
  if (::close(fd) != 0) return failWith(errno);
  if (::rename(temporary_.c_str(), target_.c_str()) != 0) return failWith(errno);
  committed_ = true;
  return true;
}

std::unique_ptr<recoverylog::LogFileTarget> makeLogFileTarget(const std::filesystem::path& target,
                                                              std::error_code& error) {
  return ReplacingFile::create(target, error);
}

}  // namespace quendrix::platform
