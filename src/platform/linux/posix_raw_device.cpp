/*
 * Opens block devices and image files for raw reading. The opener checks a path's kind with stat,
 * opens it without blocking, confirms with fstat that the same file was opened, and hands the
 * descriptor to a PosixRawDevice, which reads with pread at explicit offsets and retries
 * interrupted calls until the stop token fires. Failures are kept as lastError on the opener or
 * the device.
 */
#include "posix_raw_device.hpp"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "interrupted_call.hpp"
#include "storage/byte_position.hpp"

namespace quendrix::platform {
namespace {

bool isReadableKind(const struct stat& st) {
  return S_ISREG(st.st_mode) || S_ISBLK(st.st_mode);
}

class PosixRawDevice final : public storage::RawDevice {
 public:
  PosixRawDevice(int fd, std::stop_token stop) : fd_(fd), stop_(std::move(stop)) {}
  // The opener only makes one with a valid descriptor, which it then owns.
  ~PosixRawDevice() override { ::close(fd_); }
  PosixRawDevice(const PosixRawDevice&) = delete;
  PosixRawDevice& operator=(const PosixRawDevice&) = delete;

  std::optional<std::size_t> readAt(std::uint64_t offset, std::span<std::byte> out) override {
    // A position the signed file offset cannot hold would wrap; no device reaches it.
    if (!storage::isAddressable(offset, out.size())) {
      error_ = std::make_error_code(std::errc::value_too_large);
      return std::nullopt;
    }
    std::size_t done = 0;
    while (done < out.size()) {
      const auto at = static_cast<off_t>(offset + done);
      const ssize_t n = retryUnlessStopped(
          [&] { return ::pread(fd_, out.data() + done, out.size() - done, at); }, stop_);
      if (n < 0) {
        // A position past the end of a block device can fail with EINVAL; that is the end.
        if (errno == EINVAL && done > 0) break;
        error_ = std::error_code(errno, std::generic_category());
        return std::nullopt;
      }
      // End of file gives a short count, e.g. 1024 when 4096 bytes are asked for and 1024 remain.
      if (n == 0) break;
      done += static_cast<std::size_t>(n);
    }
    return done;
  }

  std::optional<std::uint64_t> sizeBytes() const override {
    struct stat st {};
    if (::fstat(fd_, &st) != 0) return std::nullopt;
    if (S_ISBLK(st.st_mode)) {
      std::uint64_t bytes = 0;
      if (::ioctl(fd_, BLKGETSIZE64, &bytes) != 0) return std::nullopt;
      return bytes;
    }
    if (S_ISREG(st.st_mode)) return static_cast<std::uint64_t>(st.st_size);
    return std::nullopt;
  }

  std::error_code lastError() const override { return error_; }

 private:
  int fd_;
  std::stop_token stop_;
  std::error_code error_;
};

}  // namespace

std::unique_ptr<storage::RawDevice> PosixDeviceOpener::open(std::string_view path) {
  const std::string p(path);
  const auto refuse = [this](std::error_code why, int fd = -1) {
    error_ = why;
    if (fd >= 0) ::close(fd);
    return nullptr;
  };
  struct stat before {};
  // stat follows symlinks, as the open below does.
  if (::stat(p.c_str(), &before) != 0) return refuse({errno, std::generic_category()});
  if (S_ISDIR(before.st_mode)) return refuse(std::make_error_code(std::errc::is_a_directory));
  if (!isReadableKind(before)) return refuse(std::make_error_code(std::errc::not_supported));
  // O_NONBLOCK keeps the open from waiting should the path have become a FIFO since the stat.
  const int fd = retryUnlessStopped(
      [&] { return ::open(p.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK); }, stop_);
  // An open cut off by the stop fails with EINTR and is recorded like any other error.
  if (fd < 0) return refuse({errno, std::generic_category()});
  struct stat st {};
  if (::fstat(fd, &st) != 0) return refuse({errno, std::generic_category()}, fd);
  // A different inode or device means the path was swapped for another file between stat and open.
  if (!isReadableKind(st) || st.st_ino != before.st_ino || st.st_dev != before.st_dev) {
    return refuse(std::make_error_code(std::errc::not_supported), fd);
  }
  const int flags = ::fcntl(fd, F_GETFL);
  // Blocking mode is restored once the file is known to be a block device or regular file.
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    return refuse({errno, std::generic_category()}, fd);
  }
  error_.clear();
  return std::make_unique<PosixRawDevice>(fd, stop_);
}

}  // namespace quendrix::platform
