/*
 * Tests Volume, a window of sectors on a raw device opened through an opener, whose reads are
 * relative to the window's first sector. Bounds refuse reads past the volume unless
 * Reach::PastVolumeEnd allows them, and never allow reads past the device. A sector cache serves
 * repeated reads. Each failure leaves an error code in lastError, which a later good read clears.
 */
#include "storage/volume.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "support/memory_device.hpp"

namespace quendrix::storage {
namespace {

using Sector = std::array<std::byte, kSectorSize>;

// 64 sectors whose every byte holds its sector number.
test::MemoryOpener numberedDisk(std::uint64_t sectors = 64) {
  test::MemoryOpener opener;
  std::string bytes;
  // Each byte holds its sector number cast to char, so the first byte of any read tells which
  // absolute sector it came from.
  for (std::uint64_t s = 0; s < sectors; ++s) bytes.append(512, static_cast<char>(s));
  opener.set(std::move(bytes));
  return opener;
}

std::uint8_t firstByte(std::span<const std::byte> bytes) {
  return std::to_integer<std::uint8_t>(bytes[0]);
}

TEST(Volume, ReadsRelativeToItsFirstSectorAndOpensOnce) {
  auto opener = numberedDisk();
  auto volume = Volume::open(opener, "disk", 10, 20);
  ASSERT_TRUE(volume);
  EXPECT_EQ(volume->firstSector(), 10u);
  EXPECT_EQ(volume->totalSectors(), 20u);
  std::array<std::byte, 3 * kSectorSize> three{};
  ASSERT_TRUE(volume->readSectors(0, 3, three));
  EXPECT_EQ(firstByte(three), 10);
  // Offset 1024 is the third sector read, volume sector 2, which is absolute sector 12.
  EXPECT_EQ(firstByte(std::span(three).subspan(1024)), 12);
  for (SectorNumber s = 0; s < 20; ++s) {
    auto sector = volume->sector(s);
    ASSERT_TRUE(sector);
    EXPECT_EQ(firstByte(*sector), 10 + s);
  }
  // The device is opened only once, however many reads the volume makes.
  EXPECT_EQ(opener.opens, 1);
}

struct BoundCase {
  std::string name;
  SectorNumber first;
  std::uint32_t count;
  Volume::Reach reach;
  bool ok;
  std::errc why;  // when it fails
};

void PrintTo(const BoundCase& c, std::ostream* os) {
  *os << c.name;
}

class VolumeBounds : public ::testing::TestWithParam<BoundCase> {};

// A volume of sectors 40 to 59 of a 64-sector disk, and one of sectors 40 to 99 (a partition
// whose table gives it more sectors than the disk has).
TEST_P(VolumeBounds, ReadsStopAtTheVolumeAndTheDeviceEnd) {
  const auto& c = GetParam();
  auto opener = numberedDisk();
  std::shared_ptr<RawDevice> device = opener.open("disk");
  Volume small(device, 40, 20);
  Volume beyond(device, 40, 60);
  // Cases whose names start with Beyond use the 60-sector volume.
  Volume& v = c.name.starts_with("Beyond") ? beyond : small;
  std::vector<std::byte> buffer(std::size_t{c.count} * kSectorSize, std::byte{0x77});
  EXPECT_EQ(v.readSectors(c.first, c.count, buffer, c.reach), c.ok);
  if (c.ok) {
    EXPECT_FALSE(v.lastError());
    // 40 + first is the absolute sector, since both volumes start at sector 40.
    EXPECT_EQ(firstByte(buffer), 40 + c.first);
  } else {
    EXPECT_EQ(v.lastError(), std::make_error_code(c.why));
  }
}

// Worked bounds: the small volume with PastVolumeEnd may reach sectors 62 and 63 but not 64. 1 <<
// 54 sectors of 512 bytes is 2^63 bytes, past a signed 64-bit position. The beyond volume's sector
// 24 is absolute sector 64, one past the disk.
INSTANTIATE_TEST_SUITE_P(
    Cases, VolumeBounds,
    ::testing::Values(
        BoundCase{"LastSector", 19, 1, Volume::Reach::WithinVolume, true, {}},
        BoundCase{"PastTheEnd", 20, 1, Volume::Reach::WithinVolume, false,
                  std::errc::invalid_argument},
        BoundCase{"RunOverTheEnd", 18, 3, Volume::Reach::WithinVolume, false,
                  std::errc::invalid_argument},
        BoundCase{"PastTheEndWhenAsked", 22, 2, Volume::Reach::PastVolumeEnd, true, {}},
        BoundCase{"PastTheDeviceEvenWhenAsked", 23, 2, Volume::Reach::PastVolumeEnd, false,
                  std::errc::no_such_device_or_address},
        BoundCase{"WrappingSectorNumber", ~SectorNumber{0}, 2, Volume::Reach::PastVolumeEnd, false,
                  std::errc::invalid_argument},
        BoundCase{"PositionPast2To63", SectorNumber{1} << 54, 1, Volume::Reach::PastVolumeEnd,
                  false, std::errc::invalid_argument},
        BoundCase{"BeyondInsideTheDisk", 23, 1, Volume::Reach::WithinVolume, true, {}},
        BoundCase{"BeyondPastTheDiskEnd", 24, 1, Volume::Reach::WithinVolume, false,
                  std::errc::no_such_device_or_address},
        BoundCase{"BeyondRunOverTheDiskEnd", 20, 8, Volume::Reach::WithinVolume, false,
                  std::errc::no_such_device_or_address}),
    [](const auto& info) { return info.param.name; });

TEST(Volume, CacheServesSectorsAgainWithoutTheDevice) {
  auto opener = numberedDisk();
  int reads = 0;
  opener.hook = [&reads](std::uint64_t) {
    ++reads;
    return true;
  };
  auto volume = Volume::open(opener, "disk", 0, 64);
  for (int round = 0; round < 3; ++round) {
    for (SectorNumber s = 0; s < 8; ++s) ASSERT_TRUE(volume->sector(s));
  }
  // Three rounds over sectors 0 to 7 touch the device only in the first round.
  EXPECT_EQ(reads, 8);
  // More sectors than the cache holds push the least recently used ones out.
  for (SectorNumber s = 0; s < Volume::kCacheSectors; ++s) ASSERT_TRUE(volume->sector(s % 64));
  // A total of 64 means the second loop read only sectors 8 to 63 from the device, once each.
  EXPECT_EQ(volume->deviceReads(), 64u);
  // A sector past the end is not served from the cache either.
  ASSERT_TRUE(volume->sector(3));
  Volume shorter = volume->part(0, 2);
  // part(0, 2) makes a two-sector view, which refuses sector 3 although its parent has just served
  // that sector.
  EXPECT_FALSE(shorter.sector(3));
}

TEST(Volume, FailedReadSaysWhyAndLeavesNoStaleSector) {
  auto opener = numberedDisk();
  bool failing = false;
  opener.hook = [&failing](std::uint64_t) { return !failing; };
  auto volume = Volume::open(opener, "disk", 0, 64);
  failing = true;
  EXPECT_FALSE(volume->sector(5));
  // A failed device read is reported as io_error.
  EXPECT_EQ(volume->lastError(), std::make_error_code(std::errc::io_error));
  failing = false;
  const auto again = volume->sector(5);
  ASSERT_TRUE(again);
  // The retry reads the device again instead of serving a failed or stale sector.
  EXPECT_EQ(firstByte(*again), 5);
  EXPECT_FALSE(volume->lastError());
}

TEST(Volume, UnopenableSourceGivesNoVolume) {
  test::MemoryOpener opener;
  opener.openHook = [] { return false; };
  EXPECT_EQ(Volume::open(opener, "disk", 0, 1), nullptr);
}

}  // namespace
}  // namespace quendrix::storage
