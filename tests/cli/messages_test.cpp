/*
 * Runs the quendrix command line through runQuendrix and checks what a user sees when something
 * goes wrong: the exit code, plus a piece of text that must appear in stderr or stdout. The table
 * test shares one 200-sector zero image and one destination folder among all its rows, so every
 * row must leave that folder empty, and this is checked once after the loop. The other tests each
 * use their own temporary folder to check the help texts, a destination that cannot be written,
 * and the limit on numbered disks.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "commands.hpp"
#include "support/cli_run.hpp"
#include "support/temp_dir.hpp"
#include "support/test_paths.hpp"

namespace quendrix::cli {
namespace {

// What a person sees for each mistake: the message and the exit code, one command line a row.
TEST(MessagesTest, EachMistakeGetsItsMessageAndExitCode) {
  test::TempDir dir;
  const std::string image = (dir / "card.img").string();
  // 200 sectors of 512 zero bytes, so every sector-range row below can name 200 sectors as the
  // image's size and 200 as the first sector past its end.
  test::writeFile(image, std::string(200 * 512, '\0'));
  const std::string dest = (dir / "out").string();
  std::filesystem::create_directory(dest);
  // Stays empty because the read row uses it as the executable folder, so the signature file the
  // command looks for beside the executable is not found there.
  test::TempDir noSignatures;

  struct Case {
    std::vector<std::string> args;
    int code;
    std::string err;  // found in stderr
    std::string out;  // found in stdout
    // Passed to runQuendrix as the folder of the executable; only the missing-signature row
    // overrides the default.
    std::filesystem::path exeFolder = test::binDir();
  };
  const std::vector<Case> cases = {
      {{"frobnicate"}, kExitUsage, "unknown command 'frobnicate'\nCommands:\n  read", ""},
      {{"-q", "frobnicate", "x"}, kExitUsage, "unknown command 'frobnicate'", ""},
      {{"photo", image, "--dest", dest + "/none"},
       kExitUsage,
       "destination " + dest + "/none does not exist",
       ""},
      {{"photo", image, "--dest", image},
       kExitUsage,
       "destination " + image + " is not a folder",
       ""},
      // Paths are taken exactly as given, trailing space included.
      {{"photo", image, "--dest", dest + " "},
       kExitUsage,
       "destination " + dest + "  does not exist",
       ""},
      {{"photo", image + "x", "--dest", dest},
       kExitFailure,
       image + "x for reading: No such file or directory",
       ""},
      {{"read", image, "--sector", "0"},
       kExitFailure,
       "Couldn't open source file: " + (noSignatures / "KSWExt2.dll").string() +
           ": No such file or directory",
       "",
       noSignatures.path()},
      {{"photo", image, "--dest", dest, "--start", "500"},
       kExitUsage,
       "start sector 500 is beyond the end of " + image + " (200 sectors)",
       ""},
      {{"photo", image, "--dest", dest, "--end", "201"},
       kExitUsage,
       "end sector 201 is beyond the end of " + image + " (200 sectors)",
       ""},
      {{"photo", "/dev/zero", "--dest", dest},
       kExitFailure,
       "/dev/zero for reading: Operation not supported (not a disk, a partition or an image "
       "file)",
       ""},
      {{"read", image, "--sector", "200"},
       kExitFailure,
       "sector 200 is beyond the end of " + image + " (200 sectors)",
       ""},
      {{"read", image, "--sector", "199", "--count", "2"},
       kExitFailure,
       "sector 200 is beyond the end of " + image,
       ""},
      {{"read", image, "--count", "0", "--sector", "0"}, kExitUsage, "is not from 1 to 65536", ""},
      // Decimal, whatever the leading zeros: sector 10 is at byte 0x1400.
      {{"read", image, "--sector", "010"}, kExitOk, "", "000000001400 "},
      {{"photo", image, "--dest", dest, "--start=-1"},
       kExitUsage,
       "'-1' is not a decimal number from 0 to 18446744073709551615",
       ""},
      {{"photo", image, "--dest", dest, "--start", "-1"}, kExitUsage, "-1", ""},
      {{"photo", image, "--dest", dest, "--end", "18446744073709551616"},
       kExitUsage,
       "'18446744073709551616' is not a decimal number",
       ""},
      {{"read", image, "--sector", "0x10"}, kExitUsage, "'0x10' is not a decimal number", ""},
      {{"-V"}, kExitOk, "", "quendrix "},
  };
  // An empty err or out string always passes its check, because std::string::find of an empty
  // string returns 0, not npos.
  for (const auto& c : cases) {
    test::CliRunOptions options;
    options.exeFolder = c.exeFolder;
    options.quiet = true;
    const auto r = test::runQuendrix(c.args, options);
    std::string line;
    // The joined arguments are streamed with each failed check, so a failure names the row that
    // caused it.
    for (const auto& a : c.args) line += a + ' ';
    EXPECT_EQ(r.code, c.code) << line << '\n' << r.err;
    EXPECT_NE(r.err.find(c.err), std::string::npos) << line << '\n' << r.err;
    EXPECT_NE(r.out.find(c.out), std::string::npos) << line << '\n' << r.out;
    // A refused or failed command must not print the saved-files line; rows that succeed are not
    // checked for it.
    if (c.code != kExitOk) {
      EXPECT_EQ(r.out.find("Saved under:"), std::string::npos) << line;
    }
  }
  // Nothing was started towards the destination by any refused search.
  EXPECT_TRUE(std::filesystem::is_empty(dest));
}

TEST(MessagesTest, EveryHelpHasAnExampleAndSaysWhatASectorIs) {
  // Each subcommand must exit 0 on --help and print an example line that starts with its own name,
  // followed by a space, plus the sector-size note.
  for (const char* command : {"read", "drives", "watch", "partitions", "find-partitions", "photo",
                              "video", "signature", "types", "basic"}) {
    const auto r = test::runQuendrix({command, "--help"});
    EXPECT_EQ(r.code, kExitOk) << command;
    EXPECT_NE(r.out.find(std::string("Example:\n  quendrix ") + command + " "), std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("Sectors are 512 bytes"), std::string::npos) << r.out;
  }
  // The top-level help uses the plural Examples heading and must also list every exit code with
  // its meaning.
  const auto help = test::runQuendrix({"--help"});
  EXPECT_NE(help.out.find("Examples:\n  quendrix "), std::string::npos) << help.out;
  EXPECT_NE(help.out.find("Sectors are 512 bytes"), std::string::npos) << help.out;
  EXPECT_NE(help.out.find("Exit codes: 0 done, 1 failed, 2 wrong usage, 130 stopped by Ctrl-C"),
            std::string::npos)
      << help.out;
}

TEST(MessagesTest, AReadOnlyDestinationIsRefusedBeforeTheSearch) {
  test::TempDir dir;
  const std::string image = (dir / "card.img").string();
  test::writeFile(image, std::string(200 * 512, '\0'));
  const auto dest = dir / "locked";
  std::filesystem::create_directory(dest);
  // Permissions do not stop root; an immutable folder stops everyone.
  if (std::system(("chattr +i '" + dest.string() + "' 2>/dev/null").c_str()) != 0) {
    GTEST_SKIP() << "chattr +i is not available here";
  }
  test::CliRunOptions options;
  options.quiet = true;
  const auto r = test::runQuendrix({"photo", image, "--dest", dest.string()}, options);
  // The immutable flag is cleared right after the run, before any check, so the TempDir can delete
  // the folder at the end of the test.
  std::system(("chattr -i '" + dest.string() + "'").c_str());
  EXPECT_EQ(r.code, kExitFailure) << r.err;
  EXPECT_NE(r.err.find("cannot write to destination " + dest.string() + ": "), std::string::npos)
      << r.err;
  EXPECT_EQ(r.out.find("Saved under:"), std::string::npos) << r.out;
  // The refusal comes before the search, so nothing at all is created in the folder.
  EXPECT_TRUE(std::filesystem::is_empty(dest));
}

TEST(MessagesTest, DrivesSaysWhichImagesHadNoDiskNumberLeft) {
  test::TempDir dir;
  std::vector<std::string> args{"drives"};
  // 27 images is one more than the 26 numbers available; the last one given, disk26.img, must be
  // named as not listed, while disk0.img must not appear in stderr.
  for (int i = 0; i < 27; ++i) {
    const auto image = dir / ("disk" + std::to_string(i) + ".img");
    test::writeFile(image, std::string(4 * 512, '\0'));
    args.push_back("--image");
    args.push_back(image.string());
  }
  test::CliRunOptions options;
  options.quiet = true;
  const auto r = test::runQuendrix(args, options);
  EXPECT_EQ(r.code, kExitOk) << r.err;
  EXPECT_NE(r.err.find("only 26 disks can be numbered; not listed: "), std::string::npos) << r.err;
  EXPECT_NE(r.err.find((dir / "disk26.img").string()), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find((dir / "disk0.img").string()), std::string::npos) << r.err;
}

}  // namespace
}  // namespace quendrix::cli
