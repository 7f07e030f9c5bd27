/*
 * Tests the POSIX destination file system used for saving recovered files: the
 * errno-to-DestinationError mapping, making folders, writing, exclusive opens, modified times and
 * name limits, and failures from a full device and from a file-size limit. The SameDevice tests
 * check destinationOnSource(), which decides whether a destination lies on the source being
 * recovered, for an image file and for a disk whose partition holds the destination, using a small
 * fake sysfs tree.
 */
#include "posix_destination_file_system.hpp"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <map>

#include "same_device.hpp"
#include "saving_platform.hpp"
#include "support/temp_dir.hpp"

namespace quendrix::platform {
namespace {

using saving::DestinationError;
using Mode = saving::DestinationFileSystem::OpenMode;

TEST(PosixDestinationTest, ErrnoMapsToOurKinds) {
  // Each errno with the kind it must map to; EDQUOT joins ENOSPC as NoSpace, and EACCES falls into
  // Other.
  struct Case {
    int error;
    DestinationError kind;
  };
  const std::vector<Case> cases{
      {0, DestinationError::None},          {EEXIST, DestinationError::AlreadyExists},
      {ENOENT, DestinationError::NotFound}, {ENAMETOOLONG, DestinationError::NameTooLong},
      {ENOSPC, DestinationError::NoSpace},  {EDQUOT, DestinationError::NoSpace},
      {EIO, DestinationError::Io},          {EFBIG, DestinationError::FileTooBig},
      {EACCES, DestinationError::Other},
  };
  for (const auto& c : cases) EXPECT_EQ(destinationErrorOf(c.error), c.kind) << c.error;
}

TEST(PosixDestinationTest, FoldersFilesAndTimes) {
  test::TempDir dir;
  PosixDestinationFileSystem fs;
  const std::string base = dir.path().string();
  // A second makeFolder on the same path reports AlreadyExists, a missing parent reports NotFound,
  // and a name one byte over NAME_MAX reports NameTooLong.
  EXPECT_EQ(fs.makeFolder(base + "/a"), DestinationError::None);
  EXPECT_EQ(fs.makeFolder(base + "/a"), DestinationError::AlreadyExists);
  EXPECT_EQ(fs.makeFolder(base + "/x/y"), DestinationError::NotFound);
  EXPECT_EQ(fs.makeFolder(base + "/" + std::string(NAME_MAX + 1, 'n')),
            DestinationError::NameTooLong);
  std::unique_ptr<saving::DestinationFile> file;
  // The open file is handed back through the out parameter; Truncate creates it.
  ASSERT_EQ(fs.openForWrite(base + "/a/f.txt", Mode::Truncate, file), DestinationError::None);
  const std::string bytes = "hello";
  EXPECT_EQ(file->write(std::as_bytes(std::span(bytes))), DestinationError::None);
  EXPECT_EQ(file->close(), DestinationError::None);
  EXPECT_EQ(test::readFile(dir / "a/f.txt"), "hello");
  // An Exclusive open of an existing file fails and must leave its contents untouched.
  EXPECT_EQ(fs.openForWrite(base + "/a/f.txt", Mode::Exclusive, file),
            DestinationError::AlreadyExists);
  EXPECT_EQ(test::readFile(dir / "a/f.txt"), "hello");
  fs.setModifiedTime(base + "/a/f.txt", 1299505510);
  // The file clock is converted to the system clock so its seconds since the epoch match the value
  // just set.
  const auto written = std::filesystem::last_write_time(dir / "a/f.txt");
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(
      std::chrono::file_clock::to_sys(written).time_since_epoch());
  EXPECT_EQ(seconds.count(), 1299505510);
  // PATH_MAX counts the terminating null, so the usable path is one byte shorter.
  EXPECT_EQ(fs.limits().maxPathBytes, static_cast<std::size_t>(PATH_MAX - 1));
  EXPECT_EQ(fs.limits().maxNameBytes, static_cast<std::size_t>(NAME_MAX));
}

TEST(PosixDestinationTest, FullDeviceIsNoSpace) {
  // Writes to /dev/full fail with ENOSPC.
  if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no writable /dev/full";
  PosixDestinationFileSystem fs;
  std::unique_ptr<saving::DestinationFile> file;
  ASSERT_EQ(fs.openForWrite("/dev/full", Mode::Truncate, file), DestinationError::None);
  const std::string bytes(1000, 'x');
  // The buffer holds small writes; the failure shows at close at the latest.
  const auto wrote = file->write(std::as_bytes(std::span(bytes)));
  const auto closed = file->close();
  EXPECT_TRUE(wrote == DestinationError::NoSpace || closed == DestinationError::NoSpace);
}

// A file-size limit in a child process: the write past it fails with EFBIG, not a signal.
TEST(PosixDestinationTest, FileSizeLimitIsAFailedWrite) {
  test::TempDir dir;
  const std::string path = (dir / "big.bin").string();
  // The limit is set in a child so the test process keeps its own; the child reports only through
  // its exit code.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ignoreFileSizeSignal();
    // Soft and hard limits of 4096 bytes, far below the 1 MiB written next.
    const rlimit limit{4096, 4096};
    setrlimit(RLIMIT_FSIZE, &limit);
    PosixDestinationFileSystem fs;
    std::unique_ptr<saving::DestinationFile> file;
    if (fs.openForWrite(path, Mode::Truncate, file) != DestinationError::None) _exit(10);
    const std::string bytes(1024 * 1024, 'x');
    const auto wrote = file->write(std::as_bytes(std::span(bytes)));
    const auto closed = file->close();
    // _exit skips atexit handlers and stdio flushing in the child; 10 means the open failed, 11
    // that neither call reported FileTooBig, 0 success.
    _exit(wrote == DestinationError::FileTooBig || closed == DestinationError::FileTooBig ? 0 : 11);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // Exceeding RLIMIT_FSIZE raises SIGXFSZ, whose default action ends the process; this check tells
  // that apart from a failed write.
  ASSERT_TRUE(WIFEXITED(status)) << "the child was ended by a signal";
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(SameDeviceTest, ImageSourceAndItsOwnFileSystem) {
  test::TempDir dir;
  test::writeFile(dir / "card.img", std::string(4096, '\0'));
  const std::string image = (dir / "card.img").string();
  // The image lies in the temporary folder, so a destination in the same folder is on the same
  // file system.
  EXPECT_TRUE(destinationOnSource(dir.path().string(), image));
  // A destination not made yet is judged by the folder above it.
  EXPECT_TRUE(destinationOnSource((dir / "out/deeper").string(), image));
  struct stat a {};
  struct stat b {};
  // Checked only when /dev/shm really is on a different device.
  if (stat(dir.path().c_str(), &a) == 0 && stat("/dev/shm", &b) == 0 && a.st_dev != b.st_dev) {
    EXPECT_FALSE(destinationOnSource("/dev/shm", image));
  }
}

// The block device nodes of /dev by their device number.
std::map<dev_t, std::string> blockDevices() {
  // Keyed by device number; emplace keeps the first path found for a number and ignores later
  // ones.
  std::map<dev_t, std::string> out;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator("/dev", ec)) {
    struct stat st {};
    if (stat(e.path().c_str(), &st) == 0 && S_ISBLK(st.st_mode)) out.emplace(st.st_rdev, e.path());
  }
  return out;
}

TEST(SameDeviceTest, DiskSourceAndItsPartitions) {
  test::TempDir dir;
  struct stat here {};
  ASSERT_EQ(stat(dir.path().c_str(), &here), 0);
  const auto devices = blockDevices();
  const auto own = devices.find(here.st_dev);
  // Needs the temporary folder's own device node and at least one other to play the source disk.
  if (own == devices.end() || devices.size() < 2) {
    GTEST_SKIP() << "no block device node for the temporary folder's file system";
  }
  // The first device in the map, or the second when the first is the folder's own.
  const auto other = own == devices.begin() ? std::next(own) : devices.begin();
  test::TempDir sys;
  // The temporary folder's device, seen as a partition of the other device.
  const auto majorMinor = [](dev_t d) {
    return std::to_string(major(d)) + ":" + std::to_string(minor(d));
  };
  // Builds a fake tree in which the folder's device number, under byDev, links to part1, a
  // partition whose parent disk carries the other device's number.
  std::filesystem::create_directories(sys / "devices/disk/part1");
  test::writeFile(sys / "devices/disk/part1/partition", "1\n");
  test::writeFile(sys / "devices/disk/dev", majorMinor(other->first) + "\n");
  std::filesystem::create_directories(sys / "byDev");
  std::filesystem::create_directory_symlink(sys / "devices/disk/part1",
                                            sys / "byDev" / majorMinor(here.st_dev));
  struct Case {
    std::string source;
    std::filesystem::path sysfs;
    bool same;
  };
  // With the "nothing" root there is no sysfs to consult; with byDev the destination is expected
  // to be found as a partition of the other device.
  const std::vector<Case> cases{
      {own->second, sys / "nothing", true},     // the device itself
      {other->second, sys / "nothing", false},  // another device
      {other->second, sys / "byDev", true},     // a partition of the source disk
  };
  for (const auto& c : cases) {
    EXPECT_EQ(destinationOnSource(dir.path().string(), c.source, c.sysfs), c.same) << c.source;
  }
}

}  // namespace
}  // namespace quendrix::platform
