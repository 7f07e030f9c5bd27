/*
 * Checks the drives command's tree, disk details and JSON against small disk images, and checks
 * that watch ends only when stopped. A disk image is added with --image. Its disk number is not
 * fixed, so it is read back from the tree text before --details can ask for it.
 */
#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <thread>

#include "commands.hpp"
#include "support/cli_run.hpp"
#include "support/require_fixture.hpp"
#include "support/temp_dir.hpp"
#include "support/test_paths.hpp"

namespace quendrix::cli {
namespace {

// Runs the command line in-process; stopAfter requests a stop as Ctrl-C would.
test::CliRun run(std::vector<std::string> args,
                 std::optional<std::chrono::milliseconds> stopAfter = std::nullopt) {
  test::CliRunOptions o;
  o.stopAfter = stopAfter;
  return test::runQuendrix(std::move(args), o);
}

class DrivesCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // 3 MiB of zeros is 3145728 bytes, which is 6144 sectors of 512 bytes. The tree, details and
    // JSON checks expect exactly these figures.
    image_ = (dir_ / "card.img").string();
    test::writeFile(image_, std::string(3 * 1024 * 1024, '\0'));
  }
  // The number the image got, read from the tree.
  std::string imageNumber(const std::string& tree) {
    // Returns the number after "Disk" on the image's 3.00 MB line, or an empty string when the
    // line is not found.
    std::smatch m;
    static const std::regex kLine(
        R"(\n    Fixed hard disk media \(Disk(\d+) - 3\.00 MB\)  \([^)]*\)\n)");
    return std::regex_search(tree, m, kLine) ? m[1].str() : "";
  }
  test::TempDir dir_;
  std::string image_;
};

TEST_F(DrivesCommandTest, TreeListsTheImageAfterTheSystemDisks) {
  const auto r = run({"drives", "--image", image_});
  ASSERT_EQ(r.code, kExitOk) << r.err;
  EXPECT_TRUE(r.out.starts_with("My Computer\n  Physical Drives\n")) << r.out;
  EXPECT_NE(r.out.find("\n  Logical Drives\n"), std::string::npos) << r.out;
  EXPECT_NE(imageNumber(r.out), "") << r.out;
}

TEST(DrivesTreeTest, DisksShowTheirPartitions) {
  const auto image = test::partitionFixture("mbr.img");
  QUENDRIX_REQUIRE_FIXTURE(image);
  const auto r = run({"drives", "--image", image.string()});
  ASSERT_EQ(r.code, kExitOk) << r.err;
  // The partition lines are searched only after the image's own disk line, so partitions of the
  // system disks can't match.
  const auto disk = r.out.find(" - 100.00 MB)  (" + image.string() + ")\n");
  ASSERT_NE(disk, std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\n      Partition - 1 ( FAT16 )  \"PART16\"\n"
                       "      Partition - 2 ( FAT32 )  \"PART32\"\n"
                       "      Partition - 3 ( NTFS )  \"PARTNTFS\"\n",
                       disk),
            std::string::npos)
      << r.out;
  // Partition 6 repeats partition 1's type and label.
  EXPECT_NE(r.out.find("\n      Partition - 6 ( FAT16 )  \"PART16\"\n", disk), std::string::npos)
      << r.out;
}

TEST_F(DrivesCommandTest, DetailsOfADisk) {
  // The disk number is read from a first run, because the image's number depends on the system
  // disks listed before it.
  const std::string n = imageNumber(run({"drives", "--image", image_}).out);
  ASSERT_NE(n, "");
  const auto r = run({"drives", "--image", image_, "--details", n});
  ASSERT_EQ(r.code, kExitOk) << r.err;
  const std::string expected =
      "1. Model : card.img FILEBACKEDVIRTUAL Device\n"
      "2. MediaType : Fixed hard disk media\n"
      "3. Interface Type : FILEBACKEDVIRTUAL\n"
      "4. Capacity(size) : 3.00 MB\n"
      "5. Cylinders : 0\n"
      "6. Heads : 255\n"
      "7. Sectors : 6144\n"
      "8. Bytes per Sector : 512\n"
      "9. Sector per Track : 63\n"
      "10. Firmware Revision ID : \n"
      "11. Serial Number : \n";
  // Item 12 falls between the fixed-prefix check and the device-ID line and is not checked.
  EXPECT_TRUE(r.out.starts_with(expected)) << r.out;
  EXPECT_NE(r.out.find("\n13. Physical Device ID : " + image_ + "\n"), std::string::npos);

  const auto json = run({"drives", "--image", image_, "--details", n, "--json"});
  ASSERT_EQ(json.code, kExitOk);
  EXPECT_NE(json.out.find(R"({"caption":"7. Sectors :","value":"6144"})"), std::string::npos)
      << json.out;
}

TEST_F(DrivesCommandTest, JsonCarriesTheRecordFields) {
  const auto r = run({"drives", "--image", image_, "--json"});
  ASSERT_EQ(r.code, kExitOk) << r.err;
  for (const std::string& field : std::vector<std::string>{
           R"("text":"My Computer")", R"("text":"Physical Drives")", R"("text":"Logical Drives")",
           R"("devicePath":")" + image_ + "\"", R"("bus":"FILEBACKEDVIRTUAL")",
           R"("totalSectors":6144)", R"("capacityBytes":3145728)", R"("sizeMib":3)",
           R"("deviceList":[)", R"("volumeList":[)", R"("computerName":)"}) {
    EXPECT_NE(r.out.find(field), std::string::npos) << field << "\n" << r.out;
  }
}

TEST_F(DrivesCommandTest, Failures) {
  // A missing image or a well-formed disk number of 25 fails at run time, while a non-numeric
  // --details value is a usage error.
  EXPECT_EQ(run({"drives", "--image", (dir_ / "none.img").string()}).code, kExitFailure);
  EXPECT_EQ(run({"drives", "--details", "25"}).code, kExitFailure);
  EXPECT_EQ(run({"drives", "--details", "x"}).code, kExitUsage);
}

TEST(WatchCommandTest, RunsUntilInterrupted) {
  // The stop is requested after 100 ms. Watch must then end with the interrupted code, unless it
  // could not register for device notifications, in which case the test is skipped.
  const auto r = run({"watch"}, std::chrono::milliseconds(100));
  if (r.code == kExitFailure) {
    EXPECT_NE(r.err.find("Can't register device notification: "), std::string::npos);
    GTEST_SKIP() << "no uevent socket here";
  }
  EXPECT_EQ(r.code, kExitInterrupted) << r.err;
}

}  // namespace
}  // namespace quendrix::cli
