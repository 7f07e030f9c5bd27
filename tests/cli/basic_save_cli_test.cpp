/*
 * Checks that the basic command refuses save requests whose options do not fit. The image copy
 * sits in the same temporary folder as the destination, and the tests confirm the destination is
 * never created.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "exit_codes.hpp"
#include "support/cli_run.hpp"
#include "support/require_fixture.hpp"
#include "support/temp_dir.hpp"
#include "support/test_paths.hpp"

namespace quendrix::cli {
namespace {

class BasicSaveCli : public ::testing::Test {
 protected:
  // dir is built before SetUp runs, so the copy has somewhere to go. image stays empty until SetUp
  // finishes.
  void SetUp() override {
    const auto fixture = test::fixtureDir() / "fat" / "fat16.img";
    QUENDRIX_REQUIRE_FIXTURE(fixture.string());
    // The image beside the destination: both on one file system.
    std::filesystem::copy_file(fixture, dir / "fat16.img");
    image = (dir / "fat16.img").string();
  }
  test::TempDir dir;
  std::string image;
};

// Without --allow-same-device the save fails, the error names that option, and the out folder is
// not made.
TEST_F(BasicSaveCli, DestinationOnTheSourceFileSystemIsRefused) {
  const auto out = dir / "out";
  const auto r = test::runQuiet({"basic", image, "--save", "--dest", out.string()});
  EXPECT_EQ(r.code, kExitFailure) << r.err;
  EXPECT_TRUE(test::has(r.err, "--allow-same-device")) << r.err;
  EXPECT_FALSE(std::filesystem::exists(out));
}

TEST_F(BasicSaveCli, OptionsThatDoNotFit) {
  const std::string out = (dir / "out").string();
  struct Case {
    std::vector<std::string> extra;
    int code;
  };
  // Each case is a usage error: --dest without --save, --save without --dest, --on-conflict merge,
  // a --select path that does not exist, and --open of a missing file.
  const std::vector<Case> cases{
      {{"--dest", out}, kExitUsage},
      {{"--save"}, kExitUsage},
      {{"--save", "--dest", out, "--on-conflict", "merge"}, kExitUsage},
      {{"--save", "--dest", out, "--allow-same-device", "--select", "Root/Nowhere"}, kExitUsage},
      {{"--open", "Root/Docs/none.txt"}, kExitUsage},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args{"basic", image};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    const auto r = test::runQuiet(args);
    EXPECT_EQ(r.code, c.code) << ::testing::PrintToString(c.extra) << r.err;
  }
  EXPECT_FALSE(std::filesystem::exists(out));
}

}  // namespace
}  // namespace quendrix::cli
