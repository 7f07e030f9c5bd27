/*
 * Checks listPartitions against partition tables, mostly in fixture images that a
 * test::PatchedImage copies and alters. Each ListingCase names a base image or a blank 64 MiB one,
 * patches bytes or table entries into it, can shorten the disk, and compares the type, start and
 * end of every listed entry with an expected list, so all the table-driven cases share one test
 * body. The remaining tests check entry numbering, labels and origins, the selected volume, how a
 * thrown fault and failed reads are reported, that one listing opens its device once, and a public
 * extended-partition image against the partitions its key page names.
 */
#include "storage/partition_listing.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <regex>
#include <sstream>

#include "posix_raw_device.hpp"
#include "support/memory_device.hpp"
#include "support/patched_image.hpp"
#include "support/reporters.hpp"
#include "support/require_fixture.hpp"
#include "support/test_paths.hpp"

namespace quendrix::storage {
namespace {

// The part of a listed entry that the cases compare; defaulted equality lets whole vectors be
// compared with EXPECT_EQ, and operator<< prints a mismatch as "FAT16 2048..18432".
struct Listed {
  std::string type;
  SectorNumber start;
  SectorNumber end;
  bool operator==(const Listed&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Listed& p) {
  return os << p.type << " " << p.start << ".." << p.end;
}

// Keeps the table's order, so an expected list checks the listing order as well as the contents.
std::vector<Listed> listed(const DiskPartitionTable& table) {
  std::vector<Listed> out;
  for (const auto& p : table.entries()) out.push_back({p.typeName, p.start, p.end});
  return out;
}

std::filesystem::path fixture(const std::string& name) {
  return test::partitionFixture(name);
}

// The partitions of mbr.img as its script lays them out (the 0x83 logical holds nothing).
const std::vector<Listed> kMbrFixture = {{"FAT16", 2048, 18432},   {"FAT32", 18432, 88064},
                                         {"NTFS", 88064, 104448},  {"FAT16", 106496, 114688},
                                         {"NTFS", 126976, 143360}, {"FAT16", 145408, 153600}};

// Copies kMbrFixture without the entries whose start is given and keeps the order;
// mbrWithout({2048}) leaves the five entries from 18432 on.
std::vector<Listed> mbrWithout(std::initializer_list<SectorNumber> starts) {
  std::vector<Listed> out;
  for (const auto& p : kMbrFixture) {
    if (std::find(starts.begin(), starts.end(), p.start) == starts.end()) out.push_back(p);
  }
  return out;
}

// Byte offset of the first entry in an MBR partition table; each entry is 16 bytes long and has
// its type byte at +4.
constexpr std::uint64_t kMbrEntry0 = 446;

struct ListingCase {
  std::string name;
  std::string base;  // fixture image, or empty for 64 MiB of zeros
  std::function<void(test::PatchedImage&)> patch;
  std::uint64_t totalSectors = 0;  // 0: the image's own size
  std::vector<Listed> expected;
};

// Lets gtest print a failing case by its name rather than by its bytes.
void PrintTo(const ListingCase& c, std::ostream* os) {
  *os << c.name;
}

std::vector<ListingCase> listingCases() {
  std::vector<ListingCase> cases;
  cases.push_back({"MbrPrimariesAndLogicals", "mbr.img", {}, 0, kMbrFixture});
  // Zeroing byte 510 breaks the 0x55 0xAA boot signature at the end of the MBR, and then nothing
  // is listed.
  cases.push_back(
      {"NoBootSignatureNoPartitions", "mbr.img", [](auto& img) { img.u8(510, 0); }, 0, {}});
  // The disk is cut to 88064 + 24575 sectors, one short of the 24,576 the third primary at 88064
  // needs behind its start. Listing stops there, so the extended partition and its logicals after
  // it are dropped as well.
  cases.push_back({"PrimaryInLastSectorsStopsListing",
                   "mbr.img",
                   {},
                   88064 + 24575,
                   {kMbrFixture[0], kMbrFixture[1]}});
  // 24,576 sectors left for partition 3 is enough; the extended partition after it is not.
  cases.push_back({"TailOfExactly24576SectorsIsListed",
                   "mbr.img",
                   {},
                   88064 + 24576,
                   {kMbrFixture[0], kMbrFixture[1], kMbrFixture[2]}});
  // Bytes 3..6 of the NTFS boot sector at 88064 are overwritten inside its OEM name. The expected
  // list is unchanged, so a type 0x07 entry is still listed as NTFS with that name damaged.
  cases.push_back({"DamagedNtfsBootSectorWithType7", "mbr.img",
                   [](auto& img) { img.bytes(88064 * 512 + 3, "XXXX"); }, 0, kMbrFixture});
  // An "EXFAT   " OEM name in the same boot sector drops the type 0x07 entry from the list.
  cases.push_back({"ExfatInType7IsNotNtfs", "mbr.img",
                   [](auto& img) { img.bytes(88064 * 512 + 3, "EXFAT   "); }, 0,
                   mbrWithout({88064})});
  // Byte 54 of a FAT16 boot sector starts its file system type string. Overwriting it and retyping
  // the first primary as 0x83 removes that primary from the list.
  cases.push_back({"Type83WithoutSignatureNotListed", "mbr.img",
                   [](auto& img) { img.u8(kMbrEntry0 + 4, 0x83).bytes(2048 * 512 + 54, "XXXXX"); },
                   0, mbrWithout({2048})});
  // The same damage with type 0x01 also leaves the primary unrecognised.
  cases.push_back({"PrimaryType1UnrecognisedNotListed", "mbr.img",
                   [](auto& img) { img.u8(kMbrEntry0 + 4, 0x01).bytes(2048 * 512 + 54, "XXXXX"); },
                   0, mbrWithout({2048})});
  // The first extended boot record of mbr.img sits at the start of the extended partition.
  cases.push_back({"LogicalType1ListedAsFat16", "mbr.img",
                   [](auto& img) {
                     // Sector 104448 holds the first extended boot record. Its first entry gets
                     // type 0x01 and the logical at 106496 loses its FAT16 string, yet the list is
                     // unchanged, so this logical is listed by its type alone.
                     img.u8(104448 * 512 + kMbrEntry0 + 4, 0x01).bytes(106496 * 512 + 54, "XXXXX");
                   },
                   0, kMbrFixture});
  // A chain whose second record links back to the first: each logical once, then the end.
  cases.push_back({"ExtendedChainLoopEnds",
                   "",
                   [](auto& img) {
                     // entry(record sector, slot, type, start, length); here the MBR gets an
                     // extended partition at 2048 that is 100000 sectors long.
                     img.entry(0, 0, 0x05, 2048, 100000);
                     // Starts in a boot record count from a base: the logical at 63 lies at 2048 +
                     // 63 = 2111 and ends at 3111, and the link at 4096 points to the record at
                     // 2048 + 4096 = 6144.
                     img.entry(2048, 0, 0x06, 63, 1000).entry(2048, 1, 0x05, 4096, 2000);
                     // The second record's logical lands at 6144 + 63 = 6207, and its link of 0
                     // points back to 2048, the first record.
                     img.entry(6144, 0, 0x06, 63, 1000).entry(6144, 1, 0x05, 0, 2000);
                   },
                   0,
                   {{"FAT16", 2111, 3111}, {"FAT16", 6207, 7207}}});
  cases.push_back({"LinkToItselfEnds",
                   "",
                   [](auto& img) {
                     // Type 0x0F also marks an extended partition; the single record's link of 0
                     // points to the record itself.
                     img.entry(0, 0, 0x0F, 2048, 100000);
                     img.entry(2048, 0, 0x0C, 63, 1000).entry(2048, 1, 0x05, 0, 2000);
                   },
                   0,
                   {{"FAT32", 2111, 3111}}});
  // Every entry of an extended boot record counts, the fourth as much as the first.
  cases.push_back({"FourthEntryOfExtendedRecord",
                   "",
                   [](auto& img) {
                     img.entry(0, 0, 0x05, 2048, 100000);
                     // Slot 2 links to 2048 + 8192 = 10240, and slot 3 holds a type 0x07 logical
                     // at 2111. The NTFS logical is expected before the FAT32 one behind the link,
                     // so a record's logicals come before those of the next record.
                     img.entry(2048, 2, 0x05, 8192, 2000).entry(2048, 3, 0x07, 63, 1000);
                     // The boot sectors on the blank image are zeros, yet these logicals are
                     // listed by type, with 0x0B as FAT32.
                     img.entry(10240, 3, 0x0B, 63, 500);
                   },
                   0,
                   {{"NTFS", 2111, 3111}, {"FAT32", 10303, 10803}}});
  // A partition whose table end lies beyond the disk's is listed as the table gives it.
  cases.push_back(
      {"EndBeyondTheDiskListedAsTheTableSays",
       "",
       [](auto& img) { img.entry(0, 0, 0x06, 2048, 1000000).bytes(2048 * 512 + 54, "FAT16"); },
       0,
       {{"FAT16", 2048, 1002048}}});
  // Thirty chained records each hold one 10-sector logical at offset 1 and a link to the next
  // record 64 sectors on. The first gives 2049..2059, and only the first 26 are expected.
  cases.push_back({"AtMost26Partitions", "",
                   [](auto& img) {
                     img.entry(0, 0, 0x05, 2048, 100000);
                     for (std::uint32_t k = 0; k < 30; ++k) {
                       img.entry(2048 + 64 * k, 0, 0x06, 1, 10);
                       img.entry(2048 + 64 * k, 1, 0x05, 64 * (k + 1), 64);
                     }
                   },
                   0,
                   [] {
                     std::vector<Listed> out;
                     for (SectorNumber k = 0; k < 26; ++k) {
                       out.push_back({"FAT16", 2049 + 64 * k, 2059 + 64 * k});
                     }
                     return out;
                   }()});
  // gpt.img: entry 1 Microsoft reserved (passed over), 2 FAT16, 3 NTFS, 4 empty (the end),
  // 5 FAT32 (never read). Its end is the sector after the entry's last LBA.
  cases.push_back({"GptBehindProtectiveMbr",
                   "gpt.img",
                   {},
                   0,
                   {{"FAT16", 10240, 43008}, {"NTFS", 43008, 75776}}});
  // Damaging the NTFS OEM name behind the GPT drops that entry, unlike the type 0x07 MBR case
  // above.
  cases.push_back({"GptEntryWithDamagedBootSectorNotListed",
                   "gpt.img",
                   [](auto& img) { img.bytes(43008 * 512 + 3, "XXXX"); },
                   0,
                   {{"FAT16", 10240, 43008}}});
  return cases;
}

class PartitionListingRules : public ::testing::TestWithParam<ListingCase> {};

TEST_P(PartitionListingRules, ListsWhatTheTablesHold) {
  const ListingCase& c = GetParam();
  // Only cases built on a fixture image need that fixture to be present.
  if (!c.base.empty()) QUENDRIX_REQUIRE_FIXTURE(fixture(c.base));
  test::PatchedImage image = c.base.empty() ? test::PatchedImage(std::uint64_t{64} << 20)
                                            : test::PatchedImage(fixture(c.base));
  if (c.patch) c.patch(image);
  // A totalSectors of 0 takes the disk size from the image, at 512 bytes per sector.
  DiskSource disk{"disk.img", 0, c.totalSectors ? c.totalSectors : image.size() / 512, {}};
  test::RecordingReporter reporter;
  const auto listing = listPartitions(image, disk, reporter);
  // No case may end in a fault; every dropped partition has to come from the listing rules.
  EXPECT_FALSE(listing.faulted);
  EXPECT_EQ(listed(listing.table), c.expected);
}

// Each case name becomes its test name, so the names must be unique and valid as gtest names.
INSTANTIATE_TEST_SUITE_P(Cases, PartitionListingRules, ::testing::ValuesIn(listingCases()),
                         [](const auto& info) { return info.param.name; });

TEST(PartitionListing, RecordsCarryNumbersLabelsAndOrigins) {
  QUENDRIX_REQUIRE_FIXTURE(fixture("mbr.img"));
  platform::PosixDeviceOpener opener;
  test::RecordingReporter reporter;
  const auto path = fixture("mbr.img").string();
  const auto listing =
      listPartitions(opener, {path, 3, std::filesystem::file_size(path) / 512, {}}, reporter);
  ASSERT_EQ(listing.table.count(), 6u);
  // entry(4) returns the fourth entry, whose index is 3, while typeName(1) gives the second
  // entry's "FAT32". So entry counts from 1, and index and typeName count from 0.
  const auto* fourth = listing.table.entry(4);
  ASSERT_NE(fourth, nullptr);
  EXPECT_EQ(fourth->label, "Partition - 4 ( FAT16 )");
  EXPECT_EQ(fourth->index, 3u);
  EXPECT_EQ(fourth->origin, PartitionOrigin::ExtendedBootRecord);
  EXPECT_EQ(listing.table.firstPartition()->origin, PartitionOrigin::MasterBootRecord);
  EXPECT_EQ(listing.table.typeName(1), "FAT32");
  // With the default options no volume is selected.
  EXPECT_FALSE(listing.selectedVolume.has_value());
}

// A volume read without an item of its own takes its first recognised primary partition as
// the selected volume and looks no further.
TEST(PartitionListing, WithoutParentItemFirstPrimaryBecomesSelectedVolume) {
  QUENDRIX_REQUIRE_FIXTURE(fixture("mbr.img"));
  test::PatchedImage image(fixture("mbr.img"));
  test::RecordingReporter reporter;
  PartitionListOptions options;
  // Without a parent item the listing stops at the first recognised primary, so the table also
  // holds only that entry.
  options.hasParentItem = false;
  const auto listing = listPartitions(image, {"v", 0, image.size() / 512, {}}, reporter, options);
  ASSERT_TRUE(listing.selectedVolume.has_value());
  EXPECT_EQ(listing.selectedVolume->typeName, "FAT16");
  EXPECT_EQ(listing.selectedVolume->start, 2048u);
  EXPECT_EQ(listing.selectedVolume->end, 18432u);
  EXPECT_EQ(listed(listing.table), std::vector<Listed>{kMbrFixture[0]});
}

// An opener whose open throws, which drives listPartitions into its fault path.
class ThrowingOpener final : public RawDeviceOpener {
 public:
  std::unique_ptr<RawDevice> open(std::string_view) override {
    throw std::runtime_error("device vanished");
  }
};

TEST(PartitionListing, FaultIsReportedWithTheListingStep) {
  ThrowingOpener opener;
  test::RecordingReporter reporter;
  const auto listing = listPartitions(opener, {"x", 0, 100000, {}}, reporter);
  EXPECT_TRUE(listing.faulted);
  // The fault is reported under exactly one step code.
  EXPECT_EQ(reporter.stepCodes(), std::vector<std::string>{"1H"});
}

// The whole listing, boot records, boot sectors and GPT, reads through one opened device.
TEST(PartitionListing, OpensTheDiskOnce) {
  // Wraps another opener and counts its open calls; the PatchedImage serves as the inner opener.
  class CountingOpener final : public RawDeviceOpener {
   public:
    explicit CountingOpener(RawDeviceOpener& inner) : inner_(inner) {}
    std::unique_ptr<RawDevice> open(std::string_view path) override {
      ++opens;
      return inner_.open(path);
    }
    int opens = 0;

   private:
    RawDeviceOpener& inner_;
  };
  for (const char* name : {"mbr.img", "gpt.img"}) {
    QUENDRIX_REQUIRE_FIXTURE(fixture(name));
    test::PatchedImage image(fixture(name));
    CountingOpener opener(image);
    test::RecordingReporter reporter;
    const auto listing = listPartitions(opener, {"d", 0, image.size() / 512, {}}, reporter);
    EXPECT_GE(listing.table.count(), 2u) << name;
    // Whether the table is MBR or GPT, every read goes through the one device that was opened.
    EXPECT_EQ(opener.opens, 1) << name;
  }
}

// A listing that could read nothing fails with the reason; an empty source simply holds no
// table, and one whose later reads fail keeps what its first sector listed.
TEST(PartitionListing, ReadFailuresSayWhy) {
  struct Case {
    std::string name;
    std::function<bool(std::uint64_t)> readHook;
    bool openFails;
    std::uint64_t size;
    std::error_code expected;
  };
  const std::vector<Case> cases = {
      {"EveryReadFails", [](std::uint64_t) { return false; }, false, 1 << 20,
       std::make_error_code(std::errc::io_error)},
      {"OpenFails", {}, true, 1 << 20, std::make_error_code(std::errc::no_such_device)},
      {"EmptySource", {}, false, 0, {}},
      {"ShorterThanASector", {}, false, 100, {}},
      {"LaterReadsFail", [](std::uint64_t at) { return at == 0; }, false, 1 << 20, {}},
  };
  for (const auto& c : cases) {
    test::MemoryOpener opener;
    // A one-sector MBR with one type 0x06 primary that starts at sector 1 and is 100 sectors long
    // (little-endian fields at +8 and +12), plus the 0x55 0xAA signature.
    std::string mbr(512, '\0');
    mbr[446 + 4] = 0x06;
    mbr[446 + 8] = 1;
    mbr[446 + 12] = 100;
    mbr[510] = '\x55';
    mbr[511] = '\xAA';
    // The source holds at most c.size bytes of that sector: all 512 for 1 MiB, 100 for
    // ShorterThanASector and none for EmptySource.
    opener.set(mbr.substr(0, std::min<std::size_t>(mbr.size(), c.size)));
    opener.size = c.size;
    opener.hook = c.readHook;
    // The open hook makes the single open fail, which the listing reports as no_such_device.
    if (c.openFails) opener.openHook = [] { return false; };
    test::RecordingReporter reporter;
    const auto listing = listPartitions(opener, {"disk", 0, c.size / 512, {}}, reporter);
    EXPECT_FALSE(listing.faulted) << c.name;
    EXPECT_EQ(listing.readError, c.expected) << c.name;
    // No case lists the primary. Either sector 0 is missing or cannot be read, or, for
    // LaterReadsFail, the read of the primary's boot sector at sector 1 fails.
    EXPECT_EQ(listing.table.count(), 0u) << c.name;
    EXPECT_EQ(opener.opens, 1) << c.name;  // one open for the whole listing
  }
}

// The public image with six FAT16 partitions, the sixth behind the third entry of an
// extended boot record. Its key lists every partition with start, end and length.
TEST(PartitionListing, ExtendedPartitionTestImageShowsAllSixFat16Partitions) {
  auto dir = test::dfttDir() / "1-extend-part";
  // The key and the image sit one folder deeper when the archive was unpacked into a folder of the
  // same name.
  if (std::filesystem::exists(dir / "1-extend-part")) dir /= "1-extend-part";
  const auto image = dir / "ext-part-test-2.dd";
  QUENDRIX_REQUIRE_FIXTURE(image);
  std::ifstream keyFile(dir / "index.html");
  std::stringstream key;
  key << keyFile.rdbuf();
  std::vector<Listed> expected;
  // A key row holds three ten-digit numbers (start, end and length) before "DOS FAT16". Only start
  // and length are used, so start 63 and length 100 give the expected entry 63..163.
  const std::regex row(R"((\d{10})\s+(\d{10})\s+(\d{10})\s+DOS FAT16)");
  // Tags become spaces, so table cells separated only by markup turn into whitespace-separated
  // numbers that the row pattern can match.
  const std::string html = std::regex_replace(key.str(), std::regex("<[^>]*>"), " ");
  for (std::sregex_iterator it(html.begin(), html.end(), row), end; it != end; ++it) {
    const SectorNumber start = std::stoull((*it)[1]);
    expected.push_back({"FAT16", start, start + std::stoull((*it)[3])});
  }
  // Six rows must be found; otherwise the key's layout was not understood and the comparison below
  // would prove nothing.
  ASSERT_EQ(expected.size(), 6u) << "key not understood";
  platform::PosixDeviceOpener opener;
  test::RecordingReporter reporter;
  const auto listing = listPartitions(
      opener, {image.string(), 0, std::filesystem::file_size(image) / 512, {}}, reporter);
  EXPECT_EQ(listed(listing.table), expected);
}

}  // namespace
}  // namespace quendrix::storage
