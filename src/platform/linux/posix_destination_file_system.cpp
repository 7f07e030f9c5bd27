/*
 * Saves to POSIX files, with each failed call's errno turned into a DestinationError by
 * destinationErrorOf. openForWrite hands back a PosixFile that gathers small writes in a 256 KiB
 * buffer and keeps its first failure, so every later write and close return it. close must be
 * called to write the last buffered bytes and learn the outcome.
 */
#include "posix_destination_file_system.hpp"

#include "saving_platform.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace quendrix::platform {

using saving::DestinationError;

// Errors without a kind of their own, such as EACCES or ELOOP, fall to Other.
DestinationError destinationErrorOf(int error) {
  switch (error) {
    case 0:
      return DestinationError::None;
    case EEXIST:
      return DestinationError::AlreadyExists;
    case ENOENT:
    case ENOTDIR:
      return DestinationError::NotFound;
    case ENAMETOOLONG:
      return DestinationError::NameTooLong;
    case ENOSPC:
    case EDQUOT:
      return DestinationError::NoSpace;
    case EIO:
      return DestinationError::Io;
    case EFBIG:
      return DestinationError::FileTooBig;
    default:
      return DestinationError::Other;
  }
}

namespace {

// Writes go through a buffer, so that the small blocks of a volume with small clusters do not
// each cost a system call; a failure shows at the write that flushes or at close.
class PosixFile final : public saving::DestinationFile {
 public:
  explicit PosixFile(int fd) : fd_(fd) { buffer_.reserve(kBufferBytes); }
  ~PosixFile() override {
    if (fd_ >= 0) ::close(fd_);
  }

  DestinationError write(std::span<const std::byte> bytes) override {
    if (failed_ != DestinationError::None) return failed_;
    // With 200 KiB buffered a 100 KiB write would pass 256 KiB, so the buffer goes out first and
    // the 100 KiB is then kept; a 300 KiB write flushes and then goes straight to the file.
    if (buffer_.size() + bytes.size() > kBufferBytes) {
      if (const auto e = flush(); e != DestinationError::None) return e;
    }
    // A block as large as the buffer is written directly rather than copied.
    if (bytes.size() >= kBufferBytes) return writeAll(bytes);
    buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
    return DestinationError::None;
  }

  DestinationError close() override {
    if (fd_ < 0) return failed_;
    // After a failure the buffer is not written; a close error counts only when nothing failed
    // before, and fd_ becomes -1 so a second close repeats the result.
    auto e = failed_ == DestinationError::None ? flush() : failed_;
    if (::close(fd_) != 0 && e == DestinationError::None) e = destinationErrorOf(errno);
    fd_ = -1;
    return e;
  }

 private:
  static constexpr std::size_t kBufferBytes = 256 * 1024;

  DestinationError flush() {
    const auto e = writeAll(buffer_);
    buffer_.clear();
    return e;
  }

  DestinationError writeAll(std::span<const std::byte> bytes) {
    while (!bytes.empty()) {
      const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
      if (n < 0) {
        if (errno == EINTR) continue;
        failed_ = destinationErrorOf(errno);
        return failed_;
      }
      // A zero-byte write is taken as a full disk so the loop cannot spin.
      if (n == 0) {
        failed_ = DestinationError::NoSpace;
        return failed_;
      }
      bytes = bytes.subspan(static_cast<std::size_t>(n));
    }
    return DestinationError::None;
  }

  int fd_;
  std::vector<std::byte> buffer_;
  DestinationError failed_ = DestinationError::None;
};

}  // namespace

DestinationError PosixDestinationFileSystem::makeFolder(const std::string& path) {
  return ::mkdir(path.c_str(), 0777) == 0 ? DestinationError::None : destinationErrorOf(errno);
}

DestinationError PosixDestinationFileSystem::removeFolder(const std::string& path) {
  return ::rmdir(path.c_str()) == 0 ? DestinationError::None : destinationErrorOf(errno);
}

bool PosixDestinationFileSystem::exists(const std::string& path) {
  struct stat st {};
  // lstat does not follow links, so a dangling symlink still counts as existing.
  return ::lstat(path.c_str(), &st) == 0;
}

DestinationError PosixDestinationFileSystem::openForWrite(
    const std::string& path, OpenMode mode, std::unique_ptr<saving::DestinationFile>& file) {
  // O_NOFOLLOW refuses a symlink at the last component; Exclusive adds O_EXCL so an existing file
  // gives AlreadyExists, other modes truncate it.
  int flags = O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW;
  flags |= mode == OpenMode::Exclusive ? O_EXCL : O_TRUNC;
  int fd = -1;
  do {
    fd = ::open(path.c_str(), flags, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return destinationErrorOf(errno);
  file = std::make_unique<PosixFile>(fd);
  return DestinationError::None;
}

DestinationError PosixDestinationFileSystem::removeFile(const std::string& path) {
  return ::unlink(path.c_str()) == 0 ? DestinationError::None : destinationErrorOf(errno);
}

void PosixDestinationFileSystem::setModifiedTime(const std::string& path,
                                                 std::int64_t unixSeconds) {
  struct timespec times[2]{};
  // Only the modification time changes, with zero nanoseconds; the access time stays and a failure
  // is ignored.
  times[0].tv_nsec = UTIME_OMIT;
  times[1].tv_sec = static_cast<time_t>(unixSeconds);
  ::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW);
}

saving::PathLimits PosixDestinationFileSystem::limits() const {
  // PATH_MAX counts the terminating zero, hence one less for the path's bytes.
  return {static_cast<std::size_t>(PATH_MAX) - 1, static_cast<std::size_t>(NAME_MAX)};
}

std::unique_ptr<saving::DestinationFileSystem> makeDestinationFileSystem() {
  return std::make_unique<PosixDestinationFileSystem>();
}

// SIGXFSZ would end the process; ignored, the write fails with EFBIG.
void ignoreFileSizeSignal() {
  std::signal(SIGXFSZ, SIG_IGN);
}

// $TMPDIR when set, else /tmp.
std::string temporaryFolder() {
  const char* tmp = std::getenv("TMPDIR");
  // Only an absolute TMPDIR is taken; an empty or relative one falls back to /tmp.
  if (tmp != nullptr && tmp[0] == '/') return tmp;
  return "/tmp";
}

}  // namespace quendrix::platform
