/*
 * Exercises ReadSectors and ScanReader against a read-only ten-sector pattern file through the
 * POSIX opener, and against in-memory sources. The cases cover whole reads, zero fill past the end
 * of the file, and calls that fail. They also check the error codes an open leaves behind, the
 * scan bound on positions, that reading keeps the file and its mode, offsets past 2 TiB in a
 * sparse file, how many bytes a block read delivers, and positions whose byte offset does not fit
 * a signed 64-bit file offset.
 */
#include "storage/read_sectors.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "posix_raw_device.hpp"
#include "storage/scan_reader.hpp"
#include "support/memory_device.hpp"
#include "support/temp_dir.hpp"

namespace quendrix::storage {
namespace {

// An image of N sectors where every byte of sector k is (k + 1) & 0xFF.
std::string patternImage(unsigned sectors) {
  std::string bytes;
  // Sector 0 holds 1 rather than 0, so a real sector never looks like zero fill; the pattern
  // repeats every 256 sectors.
  for (unsigned k = 0; k < sectors; ++k) bytes.append(kSectorSize, static_cast<char>((k + 1) & 0xFF));
  return bytes;
}

class ReadSectorsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = (dir_ / "disk.img").string();
    // The file is made read-only after it is written, so SourceStaysUnchanged can check that
    // reading kept mode 0444.
    test::writeFile(path_, patternImage(10));
    ::chmod(path_.c_str(), 0444);
  }
  std::vector<std::byte> read(std::uint32_t count, SectorNumber first, bool* ok) {
    // Prefilled with 0xEE so that any byte the read never wrote stays visible.
    std::vector<std::byte> buf(count * kSectorSize, std::byte{0xEE});
    *ok = ReadSectors(opener_, count, path_, first, buf);
    return buf;
  }
  test::TempDir dir_;
  std::string path_;
  platform::PosixDeviceOpener opener_;
};

TEST_F(ReadSectorsTest, ReadsWholeSectorsInsideTheImage) {
  struct Case {
    SectorNumber first;
    std::uint32_t count;
  };
  for (const Case c : {Case{0, 1}, Case{4, 2}, Case{9, 1}, Case{0, 10}}) {
    bool ok = false;
    auto buf = read(c.count, c.first, &ok);
    ASSERT_TRUE(ok) << c.first;
    for (std::uint32_t i = 0; i < c.count; ++i) {
      // Sector first + i holds first + i + 1; both its first and its last byte are checked.
      EXPECT_EQ(std::to_integer<int>(buf[i * kSectorSize]), static_cast<int>(c.first + i + 1));
      EXPECT_EQ(std::to_integer<int>(buf[i * kSectorSize + 511]), static_cast<int>(c.first + i + 1));
    }
  }
}

TEST_F(ReadSectorsTest, ReadsPastTheEndSucceedWithZeroFill) {
  bool ok = false;
  auto crossing = read(4, 8, &ok);  // sectors 8 and 9 exist, 10 and 11 do not
  ASSERT_TRUE(ok);
  // Sector 8 holds 9 and sector 9 holds 10; the two missing sectors after them read as zeros, and
  // the call still succeeds.
  EXPECT_EQ(std::to_integer<int>(crossing[0]), 9);
  EXPECT_EQ(std::to_integer<int>(crossing[2 * kSectorSize - 1]), 10);
  for (std::size_t i = 2 * kSectorSize; i < crossing.size(); ++i) {
    ASSERT_EQ(std::to_integer<int>(crossing[i]), 0) << i;
  }
  // A read that lies wholly past the end also succeeds, with every byte zero.
  auto beyond = read(2, 50, &ok);
  ASSERT_TRUE(ok);
  for (auto b : beyond) ASSERT_EQ(std::to_integer<int>(b), 0);
}

TEST_F(ReadSectorsTest, FailsWithoutTouchingAnythingWhenTheSourceIsMissing) {
  std::vector<std::byte> buf(kSectorSize);
  EXPECT_FALSE(ReadSectors(opener_, 1, (dir_ / "missing.img").string(), 0, buf));
  EXPECT_FALSE(ReadSectors(opener_, 1, dir_.path().string(), 0, buf));  // a folder
  // Two sectors need 1024 bytes, but buf holds only 512.
  EXPECT_FALSE(ReadSectors(opener_, 2, path_, 0, buf));                 // buffer too small
}

TEST_F(ReadSectorsTest, OpenFailuresCarryTheSystemsReason) {
  EXPECT_EQ(opener_.open((dir_ / "missing.img").string()), nullptr);
  // The opener keeps the system's reason for its last failed open as an error code and clears it
  // when an open succeeds.
  EXPECT_EQ(opener_.lastError(), std::errc::no_such_file_or_directory);
  EXPECT_EQ(opener_.open(dir_.path().string()), nullptr);
  EXPECT_EQ(opener_.lastError(), std::errc::is_a_directory);
  auto device = opener_.open(path_);
  ASSERT_NE(device, nullptr);
  EXPECT_FALSE(opener_.lastError());
  EXPECT_FALSE(device->lastError());
}

TEST_F(ReadSectorsTest, ScanBoundRefusesPositionsPastTheVolumeEnd) {
  std::vector<std::byte> buf(kSectorSize);
  // Sector 5 starts exactly at the 5 * 512-byte bound and is still read; sector 6 starts past the
  // bound and is refused.
  const auto bound = ReadBound::forScan(1, 5 * kSectorSize);
  EXPECT_TRUE(ReadSectors(opener_, 1, path_, 5, buf, bound));
  EXPECT_FALSE(ReadSectors(opener_, 1, path_, 6, buf, bound));
  // Stage 0 is not bounded.
  EXPECT_TRUE(ReadSectors(opener_, 1, path_, 6, buf, ReadBound::forScan(0, 5 * kSectorSize)));
}

TEST_F(ReadSectorsTest, SourceStaysUnchanged) {
  const std::string before = test::readFile(path_);
  bool ok = false;
  read(10, 0, &ok);
  // A ScanReader over the same file must also leave it unchanged.
  auto scan = ScanReader::open(opener_, path_);
  ASSERT_NE(scan, nullptr);
  std::vector<std::byte> block(kDefaultBlockBytes);
  scan->read(0, block);
  EXPECT_EQ(test::readFile(path_), before);
  struct stat st {};
  ASSERT_EQ(::stat(path_.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0444u);
}

TEST(ReadSectorsLarge, PositionBeyondTwoTebibytesOnASparseFile) {
  test::TempDir dir;
  const auto path = (dir / "sparse.img").string();
  // 2^32 sectors of 512 bytes put the marker at byte 2^41, a sector number that does not fit 32
  // bits.
  const SectorNumber far = SectorNumber{1} << 32;  // byte 2^41
  {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    const char marker[] = "FAR-SECTOR";
    ASSERT_EQ(::pwrite(fd, marker, sizeof marker, static_cast<off_t>(sectorToByte(far))),
              static_cast<ssize_t>(sizeof marker));
    // The file ends four sectors after the marker, and everything before the marker is a hole.
    ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(sectorToByte(far + 4))), 0);
    ::close(fd);
  }
  platform::PosixDeviceOpener opener;
  std::vector<std::byte> buf(kSectorSize);
  ASSERT_TRUE(ReadSectors(opener, 1, path, far, buf));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(buf.data()), 10), "FAR-SECTOR");
  ASSERT_TRUE(ReadSectors(opener, 1, path, 0, buf));
  // Sector 0 lies in the hole and reads as zeros.
  EXPECT_EQ(std::to_integer<int>(buf[0]), 0);
  auto device = opener.open(path);
  ASSERT_TRUE(device);
  // sizeBytes reports the truncated length, 2^41 + 2048.
  EXPECT_EQ(device->sizeBytes(), sectorToByte(far + 4));
}

TEST(ScanReaderTest, ReadsBlocksAndCountsOnlyDeliveredBytes) {
  test::TempDir dir;
  const auto path = (dir / "d.img").string();
  // The test relies on the default block covering sector 511, and on a read at sector 512 reaching
  // the end after 88 sectors.
  test::writeFile(path, patternImage(600));
  platform::PosixDeviceOpener opener;
  auto scan = ScanReader::open(opener, path);
  ASSERT_NE(scan, nullptr);
  std::vector<std::byte> block(kDefaultBlockBytes, std::byte{0x77});
  EXPECT_EQ(scan->read(0, block), kDefaultBlockBytes);
  // Sector 511 holds (511 + 1) & 0xFF, which is 0.
  EXPECT_EQ(std::to_integer<int>(block[511 * kSectorSize]), 512 & 0xFF);
  EXPECT_EQ(scan->read(512, block), 88u * kSectorSize);
  // Byte 88 * 512 still held 89, sector 88's value, from the first read, so finding 0 there shows
  // the part past the 88 delivered sectors is cleared.
  EXPECT_EQ(std::to_integer<int>(block[88 * kSectorSize]), 0);
  EXPECT_EQ(scan->sizeBytes(), 600u * kSectorSize);
  // A missing file gives no reader at all.
  EXPECT_EQ(ScanReader::open(opener, (dir / "none").string()), nullptr);
}

}  // namespace
}  // namespace quendrix::storage

namespace quendrix::storage {
namespace {

// Sector 2^54 lies at byte 2^63, past every signed file offset: it must not "succeed" with
// nothing read, neither through the short read nor through a scan.
TEST(ReadPositionLimitTest, PositionsPastTheLargestFileOffsetFail) {
  test::MemoryOpener opener;
  opener.set(std::string(4 * kSectorSize, 'x'));
  struct Case {
    SectorNumber first;
    std::uint32_t count;
    bool readable;
  };
  // Sector 2^54 begins at byte 2^63, one past the largest signed 64-bit offset.
  constexpr SectorNumber kLimit = SectorNumber{1} << 54;
  // kLimit - 2 reads one sector ending at 2^63 - 512, but two sectors would end at 2^63; kLimit -
  // 1 also ends at 2^63. (~0 >> 9) + 1 is 2^55, whose byte offset 2^64 would wrap to 0, a byte the
  // source does hold, and it must still fail.
  for (const Case c :
       {Case{kLimit, 1, false}, Case{kLimit - 1, 1, false}, Case{kLimit - 2, 1, true},
        Case{kLimit - 2, 2, false}, Case{~SectorNumber{0}, 1, false},
        Case{(~SectorNumber{0} >> 9) + 1, 1, false}, Case{0, 1, true}}) {
    std::vector<std::byte> buffer(c.count * kSectorSize);
    // The memory source holds four sectors, so kLimit - 2 passes as a read far beyond its end.
    EXPECT_EQ(ReadSectors(opener, c.count, "memory", c.first, buffer), c.readable) << c.first;
    auto scan = ScanReader::open(opener, "memory");
    ASSERT_NE(scan, nullptr);
    EXPECT_EQ(scan->read(c.first, buffer).has_value(), c.readable) << c.first;
  }
}

}  // namespace
}  // namespace quendrix::storage
