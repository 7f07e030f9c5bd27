/*
 * Runs the deep command through test::runQuiet and checks what it refuses and what it prints. A
 * file system type must come either from --type or from a volume that has a single type, and the
 * scan range's end must lie after its start. On success it prints a folder tree or JSON, and when
 * stopped it prints what it has so far.
 */
#include <gtest/gtest.h>

#include <string>

#include "exit_codes.hpp"
#include "support/cli_run.hpp"
#include "support/require_fixture.hpp"
#include "support/temp_dir.hpp"
#include "support/test_paths.hpp"

namespace quendrix::cli {
namespace {

std::string fixture(const std::string& dir, const std::string& name) {
  return (test::fixtureDir() / dir / name).string();
}

class DeepCli : public ::testing::Test {
 protected:
  // Each test here is skipped unless the two-partition image is present.
  void SetUp() override { QUENDRIX_REQUIRE_FIXTURE(fixture("fat", "two_parts.img")); }
};

TEST_F(DeepCli, WithoutPresetOrTypeRefusesWithTheTypeMessage) {
  // Two partitions: no single type to preset.
  const auto r = test::runQuiet({"deep", fixture("fat", "two_parts.img")});
  EXPECT_EQ(r.code, kExitUsage);
  EXPECT_TRUE(test::has(r.err, "Select file system type for recovery of selected drive.")) << r.err;
  EXPECT_TRUE(r.out.empty()) << r.out;
}

// With start and end both at 100, the range is empty, and the command refuses it before scanning.
TEST_F(DeepCli, RangeWhoseEndIsNotAfterItsStartIsRefused) {
  const auto r = test::runQuiet({"deep", fixture("fat", "two_parts.img"), "--type", "fat32",
                                 "--start", "100", "--end", "100"});
  EXPECT_EQ(r.code, kExitUsage);
  EXPECT_TRUE(test::has(r.err, "cannot be less than or equal to")) << r.err;
}

TEST_F(DeepCli, PresetFromTheVolumeFindsItsFolders) {
  // A single FAT16 volume supplies its own type, so --type is not needed.
  const auto r = test::runQuiet({"deep", fixture("fat", "fat16.img"), "--tree"});
  ASSERT_EQ(r.code, kExitOk) << r.err;
  EXPECT_TRUE(test::has(r.out, "Deep Search for FAT16")) << r.out;
  // Each folder level is indented two more spaces than its parent.
  EXPECT_TRUE(test::has(r.out, "\n  Photos\n    Holiday 2024\n      Day Two\n")) << r.out;
}

TEST_F(DeepCli, JsonCarriesTheFoundFileSystems) {
  // The --type value is given in upper case here and in lower case in the range test above, and
  // both are accepted.
  const auto r = test::runQuiet({"deep", fixture("fat", "two_parts.img"), "--type", "FAT32",
                                 "--json", "--list", "Root/Docs"});
  ASSERT_EQ(r.code, kExitOk) << r.err;
  EXPECT_TRUE(test::has(r.out,
                        R"("found_file_systems":[{"Found File System":"Found File System 1",)"
                        R"("File System Name":"FAT16","Start Sector":2048,)"))
      << r.out;
  // A second found file system is reported at sector 36864, after the FAT16 one at sector 2048.
  EXPECT_TRUE(test::has(r.out, R"("Start Sector":36864)")) << r.out;
  EXPECT_TRUE(test::has(r.out, R"("name":"Report Final.docx")")) << r.out;
}

TEST_F(DeepCli, CtrlCStillAnalysesAndPrintsAndExits130) {
  // The run is given true, which this test expects to behave like Ctrl-C. The partial result is
  // still printed, marked "(stopped)", and the exit code is the interrupted one.
  const auto r = test::runQuiet({"deep", fixture("fat", "two_parts.img"), "--type", "FAT32"}, true);
  EXPECT_EQ(r.code, kExitInterrupted) << r.err;
  EXPECT_TRUE(test::has(r.out, "(stopped)")) << r.out;
}

}  // namespace
}  // namespace quendrix::cli
