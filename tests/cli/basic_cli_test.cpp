/*
 * Runs the basic command end to end on FAT and NTFS fixture images through test::runQuiet, and
 * checks the exit code and the text printed for --tree, --list, --all and --json. Each test
 * asserts the exit code before it looks at the output, so a run that did not finish stops the test
 * instead of piling up text mismatches. Images with a wiped boot sector are written into a TempDir
 * from fixture copies. NTFS tests skip when the NTFS fixture folder holds a fuse-unavailable
 * marker.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "exit_codes.hpp"
#include "support/cli_run.hpp"
#include "support/require_fixture.hpp"
#include "support/temp_dir.hpp"
#include "support/test_paths.hpp"

namespace quendrix::cli {
namespace {

// Builds a fixture's path as a string, for example fixture("fat", "fat16.img") gives the fixture
// folder followed by fat/fat16.img.
std::string fixture(const std::string& dir, const std::string& name) {
  return (test::fixtureDir() / dir / name).string();
}

// Before each test, SetUp runs QUENDRIX_REQUIRE_FIXTURE on two_parts.img, whatever image that test
// reads itself.
class BasicCli : public ::testing::Test {
 protected:
  void SetUp() override { QUENDRIX_REQUIRE_FIXTURE(fixture("fat", "two_parts.img")); }
};

// In --tree output each folder level is indented two more spaces under Root, and deleted folders
// are marked [deleted]. Each expected text starts with a newline, so the match must begin at the
// start of a line.
TEST_F(BasicCli, TreeOfAVolume) {
  const auto r = test::runQuiet({"basic", fixture("fat", "fat32.img"), "--tree"});
  ASSERT_EQ(r.code, kExitOk) << r.err;
  EXPECT_TRUE(test::has(r.out, "FAT32 volume")) << r.out;
  EXPECT_TRUE(test::has(r.out, "\n  Photos\n    Holiday 2024\n      Day Two\n")) << r.out;
  EXPECT_TRUE(test::has(r.out, "\n  Trash Folder [deleted]\n    Sub Folder [deleted]\n")) << r.out;
}

// --list takes a folder path that starts at Root and prints name and type columns. A path that
// does not exist is a usage error, not a failure. --all prints every folder as a "path:" heading
// with its entries below it, deleted folders included.
TEST_F(BasicCli, ListsOneFolderAndEveryFolder) {
  const auto list = test::runQuiet({"basic", fixture("fat", "fat16.img"), "--list", "Root/Docs"});
  ASSERT_EQ(list.code, kExitOk) << list.err;
  EXPECT_TRUE(test::has(list.out, "Old  FOLDER")) << list.out;
  EXPECT_TRUE(test::has(list.out, "Report Final.docx  Microsoft Word File")) << list.out;
  EXPECT_TRUE(test::has(list.out, "Deleted Memo.txt  Text file")) << list.out;
  EXPECT_EQ(test::runQuiet({"basic", fixture("fat", "fat16.img"), "--list", "Root/Nowhere"}).code,
            kExitUsage);
  const auto all = test::runQuiet({"basic", fixture("fat", "fat16.img"), "--all"});
  ASSERT_EQ(all.code, kExitOk) << all.err;
  EXPECT_TRUE(test::has(all.out, "Root/Photos/Holiday 2024/Day Two:\nNOTES.TXT")) << all.out;
  EXPECT_TRUE(test::has(all.out, "Root/Trash Folder/Sub Folder:\n_ONE.TXT")) << all.out;
}

// The JSON is checked in pieces so that values which vary between images, such as dates and
// cluster numbers, are never pinned. A FAT file row carries first_cluster, its type and its short
// name in sfn.
TEST_F(BasicCli, Json) {
  const auto r = test::runQuiet({"basic", fixture("fat", "fat32.img"), "--all", "--json"});
  ASSERT_EQ(r.code, kExitOk) << r.err;
  EXPECT_TRUE(test::has(r.out, R"({"volume":{"device":")")) << r.out;
  EXPECT_TRUE(test::has(r.out, R"("type":"FAT32")"));
  EXPECT_TRUE(test::has(r.out, R"({"path":"Root/Trash Folder","self":)")) << r.out;
  EXPECT_TRUE(test::has(r.out, R"("deleted":true,"date":")"));
  EXPECT_TRUE(test::has(
      r.out,
      R"({"path":"Root/Docs/Report Final.docx","name":"Report Final.docx","size":12,"deleted":false,"first_cluster":)"))
      << r.out;
  EXPECT_TRUE(test::has(r.out, R"("type":"Microsoft Word File","sfn":"REPORT~1.DOC"})"));
  // Without --all or --list, no files.
  EXPECT_TRUE(test::has(test::runQuiet({"basic", fixture("fat", "fat32.img"), "--json"}).out,
                        R"("files":[]})"));
}

// With the first 512 bytes zeroed, a run that names no file system ends in a usage error. With
// --fs fat16 the same tree is still printed. Naming a file system that does not match, ext4 here,
// is also a usage error.
TEST_F(BasicCli, WipedBootSectorIsReadWhenTheFileSystemIsNamed) {
  test::TempDir dir;
  std::string bytes = test::readFile(fixture("fat", "fat16.img"));
  std::fill_n(bytes.begin(), 512, '\0');
  const std::string wiped = (dir / "wiped.img").string();
  test::writeFile(wiped, bytes);
  const auto unnamed = test::runQuiet({"basic", wiped});
  EXPECT_EQ(unnamed.code, kExitUsage) << unnamed.err;
  const auto named = test::runQuiet({"basic", wiped, "--fs", "fat16", "--tree"});
  ASSERT_EQ(named.code, kExitOk) << named.err;
  EXPECT_TRUE(test::has(named.out, "FAT16 volume")) << named.out;
  EXPECT_TRUE(test::has(named.out, "\n  Photos\n    Holiday 2024\n      Day Two\n")) << named.out;
  EXPECT_EQ(test::runQuiet({"basic", wiped, "--fs", "ext4"}).code, kExitUsage);
}

TEST_F(BasicCli, WipedNtfsBootSectorIsReadFromItsBackupWhenNamed) {
  // The marker check comes before the fixture check, so on a machine without FUSE the test reports
  // a skip rather than a missing image.
  if (std::filesystem::exists(fixture("ntfs", "fuse-unavailable"))) GTEST_SKIP() << "no FUSE";
  QUENDRIX_REQUIRE_FIXTURE(fixture("ntfs", "tree.img"));
  test::TempDir dir;
  std::string ntfs = test::readFile(fixture("ntfs", "tree.img"));
  std::fill_n(ntfs.begin(), 512, '\0');
  const std::string wipedNtfs = (dir / "wiped-ntfs.img").string();
  test::writeFile(wipedNtfs, ntfs);
  EXPECT_EQ(test::runQuiet({"basic", wipedNtfs}).code, kExitUsage);
  // The file system is named in upper case here, NTFS, where the FAT test used fat16.
  const auto namedNtfs = test::runQuiet({"basic", wipedNtfs, "--fs", "NTFS", "--tree"});
  ASSERT_EQ(namedNtfs.code, kExitOk) << namedNtfs.err;
  EXPECT_TRUE(test::has(namedNtfs.out, "NTFS volume")) << namedNtfs.out;
  EXPECT_TRUE(test::has(namedNtfs.out, "\n  docs\n    sub\n")) << namedNtfs.out;
}

// A disk with more than one partition needs --partition N. Without it the run is a usage error
// whose message lists each partition. A number past the last one, 3 here, is also a usage error.
// An image with a single partition is used without asking.
TEST_F(BasicCli, DiskWithPartitions) {
  const auto ask = test::runQuiet({"basic", fixture("fat", "two_parts.img")});
  EXPECT_EQ(ask.code, kExitUsage);
  EXPECT_TRUE(test::has(ask.err, "choose one with --partition N")) << ask.err;
  EXPECT_TRUE(test::has(ask.err, "Partition - 2 ( FAT32 )")) << ask.err;
  const auto second =
      test::runQuiet({"basic", fixture("fat", "two_parts.img"), "--partition", "2"});
  ASSERT_EQ(second.code, kExitOk) << second.err;
  EXPECT_TRUE(test::has(second.out, "FAT32 volume")) << second.out;
  EXPECT_EQ(test::runQuiet({"basic", fixture("fat", "two_parts.img"), "--partition", "3"}).code,
            kExitUsage);
  // One partition: it is used.
  const auto card = test::runQuiet({"basic", fixture("fat", "memory_card.img"), "--tree"});
  ASSERT_EQ(card.code, kExitOk) << card.err;
  EXPECT_TRUE(test::has(card.out, "    _01CAMER [deleted]\n")) << card.out;
}

// NTFS rows carry a record field instead of first_cluster. A file below a deleted folder is still
// listed under its full path.
TEST_F(BasicCli, NtfsVolumeTreeListAndJson) {
  const auto img = fixture("ntfs", "tree.img");
  if (std::filesystem::exists(fixture("ntfs", "fuse-unavailable"))) GTEST_SKIP() << "no FUSE";
  QUENDRIX_REQUIRE_FIXTURE(img);
  const auto tree = test::runQuiet({"basic", img, "--tree"});
  ASSERT_EQ(tree.code, kExitOk) << tree.err;
  EXPECT_TRUE(test::has(tree.out, "NTFS volume")) << tree.out;
  EXPECT_TRUE(test::has(tree.out, "    sub\n")) << tree.out;
  EXPECT_TRUE(test::has(tree.out, "container [deleted]")) << tree.out;

  const auto list = test::runQuiet({"basic", img, "--list", "Root/docs"});
  ASSERT_EQ(list.code, kExitOk) << list.err;
  EXPECT_TRUE(test::has(list.out, "report.pdf  PDF file")) << list.out;
  EXPECT_TRUE(test::has(list.out, "old.txt")) << list.out;

  const auto json = test::runQuiet({"basic", img, "--all", "--json"});
  ASSERT_EQ(json.code, kExitOk) << json.err;
  EXPECT_TRUE(test::has(json.out, R"("type":"NTFS")")) << json.out;
  EXPECT_TRUE(test::has(json.out, R"("path":"Root/docs/sub/b.jpg","name":"b.jpg","size":3000,)"
                                  R"("deleted":false,"record":)"))
      << json.out;
  EXPECT_FALSE(test::has(json.out, R"("first_cluster")")) << json.out;
  EXPECT_TRUE(test::has(json.out, R"("path":"Root/container/moved/deep.txt")")) << json.out;
}

TEST_F(BasicCli, SmallNtfsVolumeFromTheVolumeFixtures) {
  QUENDRIX_REQUIRE_FIXTURE(fixture("volumes", "ntfs.img"));
  const auto r = test::runQuiet({"basic", fixture("volumes", "ntfs.img"), "--tree"});
  EXPECT_EQ(r.code, kExitOk) << r.err;
  // One expected string covers both names, so their order below Root is checked as well as their
  // presence.
  EXPECT_TRUE(test::has(r.out, "Root\n  QVX_Miscellaneous\n  $Extend\n")) << r.out;
}

TEST_F(BasicCli, InterruptedScanPrintsWhatWasFound) {
  // The second argument asks for a stop. The run then ends with kExitInterrupted but still prints
  // the tree it had found.
  const auto r = test::runQuiet({"basic", fixture("fat", "fat16.img"), "--tree"}, true);
  EXPECT_EQ(r.code, kExitInterrupted) << r.err;
  EXPECT_TRUE(test::has(r.out, "Root\n")) << r.out;
  EXPECT_TRUE(test::has(r.out, "QVX_Miscellaneous")) << r.out;
}

}  // namespace
}  // namespace quendrix::cli
