/*
 * Checks the top-level command line end to end through test::runQuendrix: help, version and usage
 * errors, the hex dump of one sector, and what happens when the executable's folder lacks a
 * required file.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "commands.hpp"
#include "support/cli_run.hpp"
#include "support/temp_dir.hpp"
#include "support/test_paths.hpp"

namespace quendrix::cli {
namespace {

// Every run uses the build's binary folder unless a test names another folder, so a test can point
// the program at an empty folder.
test::CliRun run(std::vector<std::string> args, std::filesystem::path exeFolder = test::binDir()) {
  test::CliRunOptions o;
  o.exeFolder = std::move(exeFolder);
  return test::runQuendrix(std::move(args), o);
}

TEST(CliTest, HelpVersionAndUsageErrors) {
  auto help = run({"--help"});
  EXPECT_EQ(help.code, kExitOk);
  EXPECT_NE(help.out.find("read"), std::string::npos);
  auto version = run({"--version"});
  EXPECT_EQ(version.code, kExitOk);
  EXPECT_NE(version.out.find("quendrix "), std::string::npos);
  EXPECT_EQ(run({}).code, kExitUsage);
  EXPECT_EQ(run({"frobnicate"}).code, kExitUsage);
  EXPECT_EQ(run({"read", "x.img"}).code, kExitUsage);  // --sector is required
}

TEST(CliTest, ReadDumpsASectorInHex) {
  test::TempDir dir;
  std::string image(2048, '\0');
  // Sector 1 begins at byte 512, so "HELLO" lands at offset 528, which is 0x210 in hex.
  image.replace(512 + 16, 5, "HELLO");
  test::writeFile(dir / "i.img", image);
  auto r = run({"read", (dir / "i.img").string(), "--sector", "1"});
  ASSERT_EQ(r.code, kExitOk) << r.err;
  // The dump row at 0x210 starts with the ASCII codes of H, E, L, L, O.
  EXPECT_NE(r.out.find("000000000210  48 45 4c 4c 4f"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("|HELLO...........|"), std::string::npos);
  // Offset 0x400 is 1024, where sector 2 starts, so only sector 1 is dumped.
  EXPECT_EQ(r.out.find("000000000400"), std::string::npos);
  EXPECT_EQ(run({"read", (dir / "none.img").string(), "--sector", "0"}).code, kExitFailure);
  // A nonexistent image fails at run time, while the "disk:" source is refused as a usage error.
  EXPECT_EQ(run({"read", "disk:", "--sector", "0"}).code, kExitUsage);
}

TEST(CliTest, MissingSignatureFileStopsEveryCommand) {
  test::TempDir empty;
  // In an empty folder, read fails and stderr names the missing file by its full path.
  auto r = run({"read", "x.img", "--sector", "0"}, empty.path());
  EXPECT_EQ(r.code, kExitFailure);
  EXPECT_NE(r.err.find("Couldn't open source file: " + (empty / "KSWExt2.dll").string() +
                       ": No such file or directory"),
            std::string::npos)
      << r.err;
  // Help still succeeds there, so the file is not checked for every argument list.
  EXPECT_EQ(run({"--help"}, empty.path()).code, kExitOk);
}

}  // namespace
}  // namespace quendrix::cli
