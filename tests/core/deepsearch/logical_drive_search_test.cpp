#include "deepsearch/logical_drive_search.hpp"

#include <gtest/gtest.h>

#include <cstring>

#include "posix_raw_device.hpp"
#include "support/failing_device.hpp"
#include "support/memory_device.hpp"
#include "support/patched_image.hpp"
#include "support/reporters.hpp"
#include "support/require_fixture.hpp"
#include "support/test_paths.hpp"

namespace quendrix::deepsearch {
namespace {

std::filesystem::path fixture(const std::string& name) {
  return test::partitionFixture(name);
}

struct Search {
  test::FailingReporter reporter;
  NullProgressSink progress;
  DriveSearchOutcome run(storage::RawDeviceOpener& opener, const DriveSource& drive,
                         FoundPartitionList& list) {
    return searchLogicalDrive({opener, progress, {}, reporter}, drive, list);
  }
};

// volume.img is a FAT16 volume formatted over an older FAT32 file system of 81920 sectors
// whose boot sector (and its backup six sectors on) is still at sector 2048.
TEST(LogicalDriveSearch, OldFat32BootSectorInsideAVolume) {
  const auto path = fixture("volume.img");
  QUENDRIX_REQUIRE_FIXTURE(path);
  platform::PosixDeviceOpener opener;
  const DriveSource drive{path.string(), "E:", std::filesystem::file_size(path) / 512};
  FoundPartitionList list;
  Search search;
  const auto outcome = search.run(opener, drive, list);
  ASSERT_EQ(outcome.added.size(), 1u);
  const auto& row = outcome.added[0];
  EXPECT_EQ(row.itemLabel, "Recognised1 - 40.00 MB - FAT32");
  EXPECT_EQ(outcome.lastItemLabel, row.itemLabel);
  EXPECT_EQ(outcome.message, "Found 1 more partitions in selected Drive ( Drive - E: )");
  // mkfs.fat gave it 32 reserved sectors, 630 sectors per FAT, one sector per cluster and
  // the root directory in cluster 2.
  EXPECT_EQ(row.columns(),
            (std::vector<std::string>{
                "Log|E:|", "Recognised1", "FAT32", "2048", "83968", " 40.00 MB", "630", "1", "0",
                "2", "32", std::to_string(2048 + 32 + 2 * 630 - 2 * 1), "2080", "2710"}));
  EXPECT_EQ(list.rows().size(), 1u);

  const auto again = search.run(opener, drive, list);
  EXPECT_TRUE(again.added.empty());
  EXPECT_EQ(again.message, "No more partitions found in selected Drive ( Drive - E: )");
  EXPECT_FALSE(again.lastItemLabel.has_value());
}

// Searched as a drive, mbr.img shows every file system it holds, numbered in disk order;
// backup boot sectors are not file systems of their own.
TEST(LogicalDriveSearch, EveryFileSystemOfAPartitionedImageOnce) {
  const auto path = fixture("mbr.img");
  QUENDRIX_REQUIRE_FIXTURE(path);
  platform::PosixDeviceOpener opener;
  FoundPartitionList list;
  list.append({"Log|F:|", "Recognised1", "FAT16", 5, 6, "", {}, ""});  // another drive's row
  Search search;
  const auto outcome =
      search.run(opener, {path.string(), "G:", std::filesystem::file_size(path) / 512}, list);
  std::vector<std::string> labels;
  for (const auto& row : outcome.added) {
    labels.push_back(row.name + " " + row.typeName + " " + std::to_string(row.start) + ".." +
                     std::to_string(row.end));
  }
  EXPECT_EQ(labels, (std::vector<std::string>{
                        "Recognised1 FAT16 2048..18432", "Recognised2 FAT32 18432..88064",
                        "Recognised3 NTFS 88064..104447", "Recognised4 FAT16 106496..114688",
                        "Recognised5 NTFS 126976..143359", "Recognised6 FAT16 145408..153600"}));
  // FAT16 columns: sectors per FAT, per cluster, root sectors, root start, reserved,
  // cluster 0 start, first and second FAT, as the volume's own boot sector gives them.
  const auto& fat16 = outcome.added[0].typeValues;
  ASSERT_EQ(fat16.size(), 8u);
  const long perFat = std::stol(fat16[0]), perCluster = std::stol(fat16[1]);
  const long rootSectors = std::stol(fat16[2]), reserved = std::stol(fat16[4]);
  EXPECT_EQ(perCluster, 1);
  EXPECT_EQ(rootSectors, 512 / 16);
  EXPECT_EQ(std::stol(fat16[3]), 2048 + reserved + 2 * perFat);
  EXPECT_EQ(std::stol(fat16[5]), 2048 + reserved + 2 * perFat + rootSectors - 2 * perCluster);
  EXPECT_EQ(std::stol(fat16[6]), 2048 + reserved);
  EXPECT_EQ(std::stol(fat16[7]), 2048 + reserved + perFat);
}

struct NtfsCase {
  std::string name;
  std::uint64_t sectorCount;     // at 0x28
  std::uint8_t indexRecordByte;  // at 0x44
  std::optional<storage::SectorNumber> expectedEnd;
  std::string expectedIndexSectors;
};

void PrintTo(const NtfsCase& c, std::ostream* os) {
  *os << c.name;
}

class LogicalDriveNtfs : public ::testing::TestWithParam<NtfsCase> {};

// A drive of 4096 sectors of zeros with one NTFS boot sector at sector 100.
TEST_P(LogicalDriveNtfs, BootSectorCounts) {
  const NtfsCase& c = GetParam();
  constexpr std::uint64_t kDrive = 4096;
  constexpr std::uint64_t kAt = 100 * 512;
  test::PatchedImage image(kDrive * 512);
  image.bytes(kAt + 3, "NTFS    ")
      .u8(kAt + 0x0D, 8)
      .u64(kAt + 0x28, c.sectorCount)
      .u32(kAt + 0x30, 4)
      .u32(kAt + 0x38, 1000)
      .u8(kAt + 0x44, c.indexRecordByte)
      .signature(100);
  FoundPartitionList list;
  Search search;
  const auto outcome = search.run(image, {"vol", "H:", kDrive}, list);
  if (!c.expectedEnd) {
    EXPECT_TRUE(outcome.added.empty());
    return;
  }
  ASSERT_EQ(outcome.added.size(), 1u);
  const auto& row = outcome.added[0];
  EXPECT_EQ(row.end, *c.expectedEnd);
  EXPECT_EQ(row.typeValues, (std::vector<std::string>{"8", c.expectedIndexSectors, "2",
                                                      std::to_string(c.sectorCount), "4", "1000"}));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LogicalDriveNtfs,
    ::testing::Values(NtfsCase{"ZeroCountPassedOver", 0, 0xF4, std::nullopt, ""},
                      NtfsCase{"CountWithinDrive", 2000, 0xF4, 2100, "8"},
                      NtfsCase{"CountBeyondDriveCutToDrive", 10000, 0xF4, 100 + 4096, "8"},
                      // All 64 bits count: cut to 32 bits this would end at 105.
                      NtfsCase{"CountPast32BitsCutToDrive", 0x1'0000'0005ull, 0xF4, 100 + 4096,
                               "8"},
                      NtfsCase{"IndexRecordInClusters", 2000, 0x01, 2100, "8"},
                      NtfsCase{"IndexRecordOf1024Bytes", 2000, 0xF6, 2100, "2"}),
    [](const auto& info) { return info.param.name; });

TEST(LogicalDriveSearch, UnreadableBlocksArePassedOverAndCounted) {
  test::PatchedImage image(4096 * 512);
  for (const std::uint64_t boot : {1500u, 3000u}) {
    image.bytes(boot * 512 + 3, "NTFS    ").u64(boot * 512 + 0x28, 100).signature(boot);
  }
  test::FailingSectorsOpener opener(image, {1100});
  FoundPartitionList list;
  Search search;
  const auto outcome =
      searchLogicalDrive({opener, search.progress, {}, search.reporter}, {"vol", "H:", 4096}, list);
  ASSERT_EQ(outcome.added.size(), 1u);
  EXPECT_EQ(outcome.added[0].start, 3000u);
  EXPECT_EQ(outcome.unreadableSectors, 1024u);  // the 1024-sector block that holds 1100
  EXPECT_EQ(outcome.firstUnreadable, std::optional<std::uint64_t>(1024));
}

TEST(LogicalDriveSearch, StopAndUnopenableDrive) {
  platform::PosixDeviceOpener opener;
  FoundPartitionList list;
  Search search;
  const auto missing = search.run(opener, {"/nonexistent/vol", "Z:", 100}, list);
  EXPECT_FALSE(missing.opened);
  EXPECT_EQ(missing.message, "No more partitions found in selected Drive ( Drive - Z: )");

  test::PatchedImage image(4096 * 512);
  std::stop_source stop;
  stop.request_stop();
  const auto stopped = searchLogicalDrive(
      {image, search.progress, stop.get_token(), search.reporter}, {"vol", "H:", 4096}, list);
  EXPECT_TRUE(stopped.stopped);
}

// A hostile drive whose every sector is a FAT16 boot sector of one sector. Each is listed once
// in sector order, unless it is the same sector again right after a known one (its backup).
struct HostileCase {
  std::string name;
  bool sameBytes;  // every sector alike, or each with its own serial number
  std::size_t expectedRows;
  storage::SectorNumber secondStart;
};

void PrintTo(const HostileCase& c, std::ostream* os) {
  *os << c.name;
}

class HostileDrive : public ::testing::TestWithParam<HostileCase> {};

TEST_P(HostileDrive, EveryBootSectorOnceInOrder) {
  const auto& c = GetParam();
  constexpr std::uint32_t kSectors = 16384;  // 8 MiB
  std::string bytes;
  bytes.reserve(std::size_t{kSectors} * 512);
  for (std::uint32_t s = 0; s < kSectors; ++s) {
    std::string sector(512, '\0');
    sector.replace(0x36, 5, "FAT16");
    sector[0x13] = 1;  // one sector
    if (!c.sameBytes) std::memcpy(&sector[0x27], &s, sizeof s);
    sector[510] = '\x55';
    sector[511] = '\xAA';
    bytes += sector;
  }
  test::MemoryOpener opener;
  opener.set(std::move(bytes));
  FoundPartitionList list;
  Search search;
  const auto outcome = search.run(opener, {"vol", "H:", kSectors}, list);
  ASSERT_EQ(outcome.added.size(), c.expectedRows);
  EXPECT_EQ(list.rows().size(), c.expectedRows);
  EXPECT_EQ(list.countFor(driveKey("H:")), c.expectedRows);
  for (std::size_t i = 0; i < outcome.added.size(); ++i) {
    const auto& row = outcome.added[i];
    ASSERT_EQ(row.name, "Recognised" + std::to_string(i + 1));
    ASSERT_EQ(row.start, c.secondStart * (i + 1)) << row.name;
    ASSERT_EQ(row.end, row.start + 1);
  }
  // Searching again finds nothing new.
  EXPECT_TRUE(search.run(opener, {"vol", "H:", kSectors}, list).added.empty());
  EXPECT_EQ(list.rows().size(), c.expectedRows);
}

INSTANTIATE_TEST_SUITE_P(Cases, HostileDrive,
                         ::testing::Values(HostileCase{"AlikeEveryOtherIsABackup", true, 8191, 2},
                                           HostileCase{"DistinctEveryOne", false, 16383, 1}),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace quendrix::deepsearch
