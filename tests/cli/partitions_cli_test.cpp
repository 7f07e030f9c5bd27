/*
 * Runs the partitions and find-partitions commands on disk image fixtures and checks their text
 * and JSON output and their exit codes. The fixture class skips or fails through
 * QUENDRIX_REQUIRE_FIXTURE when mbr.img is absent. The read-error test stands outside that class
 * and reads /proc/self/mem instead of a fixture.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "commands.hpp"
#include "json_text.hpp"
#include "support/cli_run.hpp"
#include "support/require_fixture.hpp"
#include "support/test_paths.hpp"

namespace quendrix::cli {
namespace {

// Turns a fixture name into the string path that runQuiet takes as an argument.
std::string fixture(const std::string& name) {
  return test::partitionFixture(name).string();
}

class PartitionsCli : public ::testing::Test {
 protected:
  // Only mbr.img is required here, although the tests also open gpt.img, volume.img and
  // deleted-2048.img.
  void SetUp() override { QUENDRIX_REQUIRE_FIXTURE(fixture("mbr.img")); }
};

TEST_F(PartitionsCli, ListsTheTableAsTextAndJson) {
  auto text = test::runQuiet({"partitions", fixture("mbr.img")});
  ASSERT_EQ(text.code, kExitOk) << text.err;
  EXPECT_TRUE(test::has(text.out, "Partition - 6 ( FAT16 )")) << text.out;
  EXPECT_TRUE(test::has(text.out, "126976")) << text.out;
  // The text listing must tell the reader that its End column is exclusive.
  EXPECT_TRUE(test::has(text.out, "End is one past the last sector")) << text.out;
  EXPECT_TRUE(test::has(text.out, "Partition - 3 ( NTFS )    PARTNTFS\n")) << text.out;
  EXPECT_TRUE(test::has(text.out, "Partition - 2 ( FAT32 )   PART32\n")) << text.out;
  // gpt.img as JSON: the second partition is numbered 2 but has index 1, and every entry carries
  // its origin and geometry.
  auto json = test::runQuiet({"partitions", fixture("gpt.img"), "--json"});
  ASSERT_EQ(json.code, kExitOk) << json.err;
  EXPECT_TRUE(
      test::has(json.out, R"({"number":2,"index":1,"type":"NTFS","start":43008,"end":75776,)"))
      << json.out;
  EXPECT_TRUE(test::has(json.out, R"("origin":"gpt")"));
  EXPECT_TRUE(test::has(json.out, R"("heads":255,"sectorsPerTrack":63)"));
  auto volume = test::runQuiet({"partitions", fixture("volume.img"), "--json"});
  // A volume image with no partition table reports its file system and an empty partition array.
  EXPECT_TRUE(test::has(volume.out, R"("volume":"FAT16","partitions":[])")) << volume.out;
}

TEST_F(PartitionsCli, FindsDeletedPartitionOnADisk) {
  // Advanced mode must report the one deleted NTFS partition found on the disk.
  auto advanced =
      test::runQuiet({"find-partitions", fixture("deleted-2048.img"), "--mode", "advanced"});
  ASSERT_EQ(advanced.code, kExitOk) << advanced.err;
  EXPECT_TRUE(test::has(advanced.out, "Found 1 more partitions in selected Disk ( Disk - "));
  EXPECT_TRUE(test::has(advanced.out, "Partition - 1 ( NTFS )"));
  // Without --mode, the JSON reports standard mode, number 5, and a message saying nothing more
  // was found, so only advanced mode finds this partition.
  auto standard = test::runQuiet({"find-partitions", fixture("deleted-2048.img"), "--json"});
  ASSERT_EQ(standard.code, kExitOk) << standard.err;
  EXPECT_TRUE(test::has(standard.out, R"("mode":"standard","modeNumber":5,"message":"No more )"))
      << standard.out;
  // An unknown mode name is a usage error, not a failed search.
  EXPECT_EQ(test::runQuiet({"find-partitions", fixture("mbr.img"), "--mode", "thorough"}).code,
            kExitUsage);
}

TEST_F(PartitionsCli, VolumeIsSearchedAsALogicalDrive) {
  auto found = test::runQuiet({"find-partitions", fixture("volume.img"), "--json"});
  ASSERT_EQ(found.code, kExitOk) << found.err;
  EXPECT_TRUE(test::has(found.out, R"("kind":"Drive")")) << found.out;
  // The volume is offered as a recognised 40 MB FAT32 drive.
  EXPECT_TRUE(test::has(found.out, R"("selectedItem":"Recognised1 - 40.00 MB - FAT32")"));
  // As a disk its first sector is a boot sector, not a partition table.
  auto asDisk =
      test::runQuiet({"find-partitions", fixture("volume.img"), "--disk", "--mode", "advanced"});
  ASSERT_EQ(asDisk.code, kExitOk) << asDisk.err;
  EXPECT_TRUE(test::has(asDisk.out, "more partitions in selected Disk")) << asDisk.out;
}

// Reading a process's own memory from address 0 fails with EIO: a source that opens but
// gives nothing. The listing fails with the system's reason instead of listing nothing.
TEST(PartitionsCliReadErrors, UnreadableSourceFailsWithTheReason) {
  auto unreadable = test::runQuiet({"partitions", "/proc/self/mem"});
  EXPECT_EQ(unreadable.code, kExitFailure) << unreadable.out;
  EXPECT_TRUE(test::has(unreadable.err, "cannot read /proc/self/mem: Input/output error"))
      << unreadable.err;
  // A read error must not be reported as an empty listing.
  EXPECT_FALSE(test::has(unreadable.out, "No partitions listed")) << unreadable.out;
}

}  // namespace
}  // namespace quendrix::cli
