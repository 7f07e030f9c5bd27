/*
 * Tests searchDiskPartitions, which looks for boot sectors a disk's partition table lacks and
 * appends them to that table, and cylinderLayout, which picks the cylinder grid the Standard mode
 * reads. The parameterised cases run on fixture images through the POSIX opener and first list the
 * real partitions. The remaining tests lay boot sectors into PatchedImage or MemoryOpener buffers,
 * or fail chosen sectors with FailingSectorsOpener. Every call takes a context of opener, progress
 * sink, stop token and reporter. It writes into the table passed in, so a later search on the same
 * table knows what an earlier one added.
 */
#include "deepsearch/disk_partition_search.hpp"

#include <gtest/gtest.h>

#include <set>

#include "posix_raw_device.hpp"
#include "storage/partition_listing.hpp"
#include "support/failing_device.hpp"
#include "support/memory_device.hpp"
#include "support/patched_image.hpp"
#include "support/reporters.hpp"
#include "support/require_fixture.hpp"
#include "support/test_paths.hpp"

namespace quendrix::deepsearch {
namespace {

using storage::SectorNumber;

// One added partition cut down to what the expectations compare; the defaulted == compares type,
// start and end together.
struct Found {
  std::string type;
  SectorNumber start;
  SectorNumber end;
  bool operator==(const Found&) const = default;
};

// Lets gtest print a mismatched Found as "TYPE start..end" rather than as raw bytes.
std::ostream& operator<<(std::ostream& os, const Found& p) {
  return os << p.type << " " << p.start << ".." << p.end;
}

std::filesystem::path fixture(const std::string& name) {
  return test::partitionFixture(name);
}

// The fixture may be unpacked one directory deeper under a folder of the same name; descend only
// when that nested folder exists.
std::filesystem::path extendedPartitionImage() {
  auto dir = test::dfttDir() / "1-extend-part";
  if (std::filesystem::exists(dir / "1-extend-part")) dir /= "1-extend-part";
  return dir / "ext-part-test-2.dd";
}

// Treats the whole image file as disk number 0, which is why the messages read "Disk - 0". The
// sector count drops any trailing partial sector, and the geometry is synthesized from that count.
storage::DiskSource diskFor(const std::filesystem::path& path) {
  const auto total = std::filesystem::file_size(path) / 512;
  return {path.string(), 0, total, storage::DiskGeometry::synthesized(total)};
}

// Keeps the order of outcome.added, so an expected list also fixes the order in which partitions
// are found.
std::vector<Found> found(const DiskSearchOutcome& outcome) {
  std::vector<Found> out;
  for (const auto& p : outcome.added) out.push_back({p.typeName, p.start, p.end});
  return out;
}

struct SearchCase {
  std::string name;
  std::filesystem::path image;
  PartitionSearchMode mode;
  std::vector<Found> expected;
};

// Gives gtest the case name to print instead of the struct's fields.
void PrintTo(const SearchCase& c, std::ostream* os) {
  *os << c.name;
}

// An NTFS volume counts one sector less than its partition: 16384 sectors give 16383.
std::vector<SearchCase> searchCases() {
  const auto standard = PartitionSearchMode::Standard;
  const auto advanced = PartitionSearchMode::Advanced;
  return {
      {"Deleted2048FoundByAdvanced",
       fixture("deleted-2048.img"),
       advanced,
       {{"NTFS", 2048, 2048 + 16383}}},
      {"Deleted2048MissedByStandard", fixture("deleted-2048.img"), standard, {}},
      {"Deleted63FoundByStandard", fixture("deleted-63.img"), standard, {{"NTFS", 63, 63 + 16383}}},
      {"Deleted63FoundByAdvanced", fixture("deleted-63.img"), advanced, {{"NTFS", 63, 63 + 16383}}},
      // Listed partitions, the FAT32 backup boot sector and the NTFS backups are not new.
      {"ListedPartitionsNotAddedAgain", fixture("mbr.img"), advanced, {}},
      {"ListedPartitionsNotAddedAgainStandard", fixture("mbr.img"), standard, {}},
      {"ExtendedTestImageHoldsNothingNew", extendedPartitionImage(), advanced, {}},
      // The GPT entry behind the empty one is not listed, but its file system is there.
      {"GptEntryBehindEmptyOneFound",
       fixture("gpt.img"),
       advanced,
       {{"FAT32", 77824, 77824 + 40960}}},
  };
}

class DiskPartitionSearchCases : public ::testing::TestWithParam<SearchCase> {};

TEST_P(DiskPartitionSearchCases, AddsWhatTheTableMisses) {
  const SearchCase& c = GetParam();
  QUENDRIX_REQUIRE_FIXTURE(c.image);
  platform::PosixDeviceOpener opener;
  test::FailingReporter reporter;
  NullProgressSink progress;
  const auto disk = diskFor(c.image);
  auto table = storage::listPartitions(opener, disk, reporter).table;
  // Search results are appended behind the listed partitions, so this count marks where the new
  // entries begin.
  const std::size_t listedBefore = table.count();
  const PartitionSearchContext context{opener, progress, {}, reporter};
  std::vector<std::string> announced;
  const auto outcome = searchDiskPartitions(context, disk, c.mode, table,
                                            [&](const auto& p) { announced.push_back(p.label); });
  EXPECT_TRUE(outcome.opened);
  EXPECT_FALSE(outcome.stopped);
  EXPECT_EQ(found(outcome), c.expected);
  // ASSERT rather than EXPECT, because the loop below indexes entries past listedBefore and must
  // not run when they are missing.
  ASSERT_EQ(table.count(), listedBefore + c.expected.size());
  for (std::size_t i = 0; i < c.expected.size(); ++i) {
    const auto& p = table.entries()[listedBefore + i];
    EXPECT_EQ(p.origin, storage::PartitionOrigin::Search);
    // The callback runs once per added partition, in the order the entries are appended to the
    // table.
    EXPECT_EQ(announced[i], p.label);
  }
  // The found message keeps "partitions" plural even when it reports a single partition.
  EXPECT_EQ(outcome.message, c.expected.empty()
                                 ? "No more partitions found in selected Disk ( Disk - 0 )"
                                 : "Found " + std::to_string(c.expected.size()) +
                                       " more partitions in selected Disk ( Disk - 0 )");
  // What one search added, the next one knows.
  const auto again = searchDiskPartitions(context, disk, c.mode, table);
  EXPECT_TRUE(again.added.empty());
}

// The case name becomes the test name, so each name must stay a valid gtest identifier: letters,
// digits and underscores only.
INSTANTIATE_TEST_SUITE_P(Cases, DiskPartitionSearchCases, ::testing::ValuesIn(searchCases()),
                         [](const auto& info) { return info.param.name; });

// A disk of two whole cylinders and part of a third, with an NTFS boot sector at head 1 of
// the partial one. The geometry's cylinder count leaves that cylinder out; the search does not.
TEST(DiskPartitionSearch, StandardReadsTheLastPartialCylinder) {
  // A cylinder of 255 heads by 63 sectors holds 16065 sectors. Total 32130 + 200 gives two full
  // cylinders and 200 sectors of a third. Head 1 of that third cylinder starts 63 sectors in, at
  // sector 32193.
  const std::uint64_t total = 2 * 16065 + 200;
  const SectorNumber boot = 2 * 16065 + 63;
  test::PatchedImage image(total * 512);
  // A minimal NTFS boot sector: the "NTFS    " name at byte 3, a 64-bit sector count of 100 at
  // 0x28, and the 0x55AA signature. The expected end is therefore boot + 100.
  image.bytes(boot * 512 + 3, "NTFS    ").u64(boot * 512 + 0x28, 100).signature(boot);
  test::FailingReporter reporter;
  NullProgressSink progress;
  // Disk number 2, with a geometry of 2 cylinders, 255 heads, 63 sectors and 512-byte sectors. The
  // 200 extra sectors lie outside those 2 cylinders.
  storage::DiskSource disk{"d", 2, total, {2, 255, 63, 512}};
  storage::DiskPartitionTable table;
  const auto outcome = searchDiskPartitions({image, progress, {}, reporter}, disk,
                                            PartitionSearchMode::Standard, table);
  EXPECT_EQ(found(outcome), (std::vector<Found>{{"NTFS", boot, boot + 100}}));
  EXPECT_EQ(outcome.message, "Found 1 more partitions in selected Disk ( Disk - 2 )");
}

// A bad sector makes the search pass over the block that holds it, and count it.
TEST(DiskPartitionSearch, UnreadableBlocksArePassedOverAndCounted) {
  // bad lists the sectors whose reads fail. found lists the expected starts, unreadable the total
  // sectors skipped, and first the first skipped sector.
  struct Case {
    PartitionSearchMode mode;
    std::set<SectorNumber> bad;
    std::vector<SectorNumber> found;
    std::uint64_t unreadable;
    std::optional<SectorNumber> first;
  } cases[] = {
      {PartitionSearchMode::Advanced, {}, {2048, 16065 + 63}, 0, std::nullopt},
      {PartitionSearchMode::Advanced, {2100}, {16065 + 63}, 512, 2048},
      {PartitionSearchMode::Advanced, {5, 2100, 2 * 16065}, {16065 + 63}, 1536, 0},
      {PartitionSearchMode::Standard, {}, {16065 + 63}, 0, std::nullopt},
      // One read covers a cylinder's first sector and its head 1: 64 sectors.
      {PartitionSearchMode::Standard, {16065 + 10}, {}, 64, 16065},
  };
  // Three full 255 x 63 cylinders, 48195 sectors. The two boot sectors are 2048, off any cylinder
  // boundary, and 16128, head 1 of cylinder 1.
  const std::uint64_t total = 3 * 16065;
  for (const auto& c : cases) {
    test::PatchedImage image(total * 512);
    // Only Advanced finds 2048: the Standard cases below find just 16128, on the cylinder grid. In
    // Advanced, reads go by 512-sector blocks. A bad sector at 2100 spoils the block 2048..2559
    // and hides that boot sector. Bad sectors at 5, 2100 and 32130 fall in three different blocks,
    // giving 1536 unreadable sectors from sector 0.
    for (const SectorNumber boot : {SectorNumber{2048}, SectorNumber{16065 + 63}}) {
      image.bytes(boot * 512 + 3, "NTFS    ").u64(boot * 512 + 0x28, 100).signature(boot);
    }
    test::FailingSectorsOpener opener(image, c.bad);
    test::FailingReporter reporter;
    NullProgressSink progress;
    storage::DiskSource disk{"d", 1, total, {3, 255, 63, 512}};
    storage::DiskPartitionTable table;
    const auto outcome =
        searchDiskPartitions({opener, progress, {}, reporter}, disk, c.mode, table);
    std::vector<SectorNumber> starts;
    for (const auto& p : outcome.added) starts.push_back(p.start);
    EXPECT_EQ(starts, c.found);
    EXPECT_EQ(outcome.unreadableSectors, c.unreadable);
    EXPECT_EQ(outcome.firstUnreadable, c.first);
  }
}

// Other geometries are read on 255 x 63 unless the disk reports 63 sectors per track.
TEST(DiskPartitionSearch, CylinderLayoutFollowsTheReportedTrack) {
  struct Case {
    storage::DiskGeometry geometry;
    std::uint64_t total;
    CylinderLayout expected;
  };
  const std::vector<Case> cases = {
      {{1000, 16, 63, 512}, 16 * 63 * 10, {10, 16, 63}},
      {{1000, 64, 32, 512}, 16065 * 3 + 1, {4, 255, 63}},
      {{0, 0, 0, 512}, 16065, {1, 255, 63}},
  };
  for (const auto& c : cases) {
    const auto layout = cylinderLayout(c.geometry, c.total);
    EXPECT_EQ(layout.cylinders, c.expected.cylinders);
    EXPECT_EQ(layout.heads, c.expected.heads);
    EXPECT_EQ(layout.sectorsPerTrack, c.expected.sectorsPerTrack);
  }
}

struct CountCase {
  std::string name;
  // count16 is the 16-bit FAT sector count at 0x13; it is ignored for NTFS.
  std::string type;  // what the boot sector at sector 63 says
  std::uint16_t count16;
  std::uint64_t count;  // NTFS: 64 bits at 0x28; FAT: 32 bits at 0x20
  std::vector<Found> expected;
};

void PrintTo(const CountCase& c, std::ostream* os) {
  *os << c.name;
}

class DiskSearchCounts : public ::testing::TestWithParam<CountCase> {};

// A 3 TiB disk of zeros with one boot sector at sector 63, searched in Standard mode.
TEST_P(DiskSearchCounts, EndFollowsTheBootSector) {
  const auto& c = GetParam();
  // 3 TiB is 6442450944 sectors, too many for a 32-bit sector count. The empty geometry below
  // falls back to 255 x 63, so sector 63 is head 1 of cylinder 0, which Standard reads.
  const std::uint64_t total = (std::uint64_t{3} << 40) / 512;
  constexpr std::uint64_t kAt = 63 * 512;
  test::PatchedImage image(total * 512);
  if (c.type == "NTFS") {
    image.bytes(kAt + 3, "NTFS    ").u64(kAt + 0x28, c.count);
  } else {
    // FAT32 keeps its type name at 0x52 and FAT16 at 0x36. The 16-bit count is written byte by
    // byte little-endian, and the 32-bit count at 0x20.
    image.bytes(kAt + (c.type == "FAT32" ? 0x52 : 0x36), c.type)
        .u8(kAt + 0x13, static_cast<std::uint8_t>(c.count16))
        .u8(kAt + 0x14, static_cast<std::uint8_t>(c.count16 >> 8))
        .u32(kAt + 0x20, static_cast<std::uint32_t>(c.count));
  }
  image.signature(63);
  test::FailingReporter reporter;
  NullProgressSink progress;
  storage::DiskPartitionTable table;
  const auto outcome = searchDiskPartitions({image, progress, {}, reporter}, {"d", 1, total, {}},
                                            PartitionSearchMode::Standard, table);
  EXPECT_EQ(found(outcome), c.expected);
}

// In Fat16SmallCount the nonzero 16-bit count wins: 63 + 4000 = 4063, and 99999 is unused. In
// Fat32LargeCount the 16-bit count is 0, so the 32-bit count applies. In the refused case, 63 plus
// a count of 2^64 - 11 overflows the sector numbers. A 2^40-sector NTFS ends beyond the
// 6442450944-sector disk but is still listed.
INSTANTIATE_TEST_SUITE_P(
    Cases, DiskSearchCounts,
    ::testing::Values(
        // Cut to 32 bits, 0x1'0000'0005 sectors would end at sector 68.
        CountCase{
            "NtfsPast2TiB", "NTFS", 0, 0x1'0000'0005ull, {{"NTFS", 63, 63 + 0x1'0000'0005ull}}},
        CountCase{"NtfsZeroCountRefused", "NTFS", 0, 0, {}},
        CountCase{"NtfsEndPastLastSectorNumberRefused", "NTFS", 0, ~std::uint64_t{0} - 10, {}},
        // Listed as the boot sector gives it, though it ends past the disk.
        CountCase{"NtfsEndBeyondTheDisk", "NTFS", 0, 1ull << 40, {{"NTFS", 63, 63 + (1ull << 40)}}},
        CountCase{"Fat16SmallCount", "FAT16", 4000, 99999, {{"FAT16", 63, 4063}}},
        CountCase{"Fat32LargeCount", "FAT32", 0, 99999, {{"FAT32", 63, 63 + 99999}}}),
    [](const auto& info) { return info.param.name; });

// A disk whose every sector is a boot sector: the table fills up to 26 and the search stops.
TEST(DiskPartitionSearch, EveryBootSectorDiskFillsTheTable) {
  // Every sector is a one-sector FAT16 boot sector: byte 0x13 is 1 and byte 0x14 is 0. The entries
  // found start at 0, 2, ..., 50, each ending one sector on, so the sector after each found start
  // is not added. Finding stops at the 26th entry.
  constexpr std::uint32_t kSectors = 8192;
  std::string bytes;
  for (std::uint32_t s = 0; s < kSectors; ++s) {
    std::string sector(512, '\0');
    sector.replace(0x36, 5, "FAT16");
    sector[0x13] = 1;
    sector[510] = '\x55';
    sector[511] = '\xAA';
    bytes += sector;
  }
  test::MemoryOpener opener;
  opener.set(std::move(bytes));
  test::FailingReporter reporter;
  NullProgressSink progress;
  storage::DiskPartitionTable table;
  const auto outcome =
      searchDiskPartitions({opener, progress, {}, reporter}, {"d", 1, kSectors, {}},
                           PartitionSearchMode::Advanced, table);
  ASSERT_EQ(outcome.added.size(), 26u);
  for (std::size_t i = 0; i < 26; ++i) {
    EXPECT_EQ(outcome.added[i].start, 2 * i);
    EXPECT_EQ(outcome.added[i].end, 2 * i + 1);
  }
}

// Fills the table with 26 search entries at sector 100000 and beyond, clear of the fixture's NTFS
// at 63 to 16446. Capacity alone must then keep that NTFS out in both modes.
TEST(DiskPartitionSearch, FullTableGetsNoMore) {
  QUENDRIX_REQUIRE_FIXTURE(fixture("deleted-63.img"));
  platform::PosixDeviceOpener opener;
  test::FailingReporter reporter;
  NullProgressSink progress;
  storage::DiskPartitionTable table;
  for (int k = 0; k < 26; ++k) {
    table.add("FAT16", 100000 + 10 * k, 100005 + 10 * k, storage::PartitionOrigin::Search);
  }
  for (auto mode : {PartitionSearchMode::Standard, PartitionSearchMode::Advanced}) {
    const auto outcome = searchDiskPartitions({opener, progress, {}, reporter},
                                              diskFor(fixture("deleted-63.img")), mode, table);
    EXPECT_TRUE(outcome.added.empty());
    EXPECT_EQ(table.count(), 26u);
  }
}

TEST(DiskPartitionSearch, StopRequestEndsTheSearch) {
  QUENDRIX_REQUIRE_FIXTURE(fixture("deleted-63.img"));
  platform::PosixDeviceOpener opener;
  test::FailingReporter reporter;
  NullProgressSink progress;
  // Stop is requested before the call, so the search ends at once. It reports stopped, adds
  // nothing, and returns the same message as a search that found nothing.
  std::stop_source stop;
  stop.request_stop();
  storage::DiskPartitionTable table;
  const auto outcome = searchDiskPartitions({opener, progress, stop.get_token(), reporter},
                                            diskFor(fixture("deleted-63.img")),
                                            PartitionSearchMode::Advanced, table);
  EXPECT_TRUE(outcome.stopped);
  EXPECT_TRUE(outcome.added.empty());
  EXPECT_EQ(outcome.message, "No more partitions found in selected Disk ( Disk - 0 )");
}

// The path cannot be opened, so opened is false. The message still names disk number 4 from the
// DiskSource.
TEST(DiskPartitionSearch, UnopenableDiskFindsNothing) {
  platform::PosixDeviceOpener opener;
  test::FailingReporter reporter;
  NullProgressSink progress;
  storage::DiskPartitionTable table;
  const auto outcome =
      searchDiskPartitions({opener, progress, {}, reporter}, {"/nonexistent/disk.img", 4, 1000, {}},
                           PartitionSearchMode::Standard, table);
  EXPECT_FALSE(outcome.opened);
  EXPECT_EQ(outcome.message, "No more partitions found in selected Disk ( Disk - 4 )");
}

}  // namespace
}  // namespace quendrix::deepsearch
