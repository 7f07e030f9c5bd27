/*
 * Checks the hint printed when a carving search stops. resumeCommand builds a command line that
 * continues from a given sector with the same choices. printResumeHint writes that line to the
 * error stream, but only after the progress display has recorded a position.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "carving_cli.hpp"

namespace quendrix::cli {
namespace {

TEST(ResumeHintTest, TheCommandGoesOnFromTheSectorWithTheSameChoices) {
  struct Case {
    CarvingOptions options;
    std::vector<std::string> extra;
    const char* expected;
  };
  CarvingOptions plain;
  plain.source = "/dev/sdb";
  plain.destination = "/home/me/out";
  CarvingOptions spaced = plain;
  spaced.source = "my card.img";
  spaced.destination = "out ";
  spaced.end = 9000;
  CarvingOptions chosen = plain;
  chosen.destination = "it's here";
  chosen.onReadError = "retry";
  chosen.rawExtents = true;
  chosen.start = 10;  // replaced by where the search stopped
  const Case cases[] = {
      {plain, {}, "quendrix photo /dev/sdb --dest /home/me/out --start 4096"},
      {spaced,
       {"--no-thorough"},
       "quendrix photo 'my card.img' --dest 'out ' --start 4096 --end 9000 --no-thorough"},
      {chosen,
       {"--types", "mp4,mov"},
       "quendrix photo /dev/sdb --dest 'it'\\''s here' --start 4096 --on-read-error retry "
       "--raw-extents --types mp4,mov"},
  };
  for (const auto& c : cases) {
    // Every case resumes from sector 4096; names with spaces or quotes are single-quoted, with an
    // embedded quote written as '\''.
    EXPECT_EQ(resumeCommand("photo", c.options, 4096, c.extra), c.expected);
  }
}

TEST(ResumeHintTest, SaysWhereTheSearchStoppedOnlyOnceItHadStarted) {
  std::ostringstream out, err, progressText;
  CliContext ctx;
  ctx.out = &out;
  ctx.err = &err;
  CarvingOptions options;
  options.source = "card.img";
  options.destination = "out";
  ProgressDisplay progress(progressText, ProgressDisplay::Style::Quiet);
  // No position has been recorded yet, so nothing is printed.
  printResumeHint(ctx, "video", options, progress);
  EXPECT_EQ(err.str(), "");
  progress.showSectorPosition(100, 5000);
  progress.expectPasses(2);
  progress.status("(first)");
  progress.status("(second)");
  // 412 sectors after the start at 100 is sector 512, and the search is in pass 2 because status
  // was called twice after two passes were expected.
  progress.progress(412, 4900, 3);
  printResumeHint(ctx, "video", options, progress);
  EXPECT_EQ(err.str(),
            "quendrix: stopped at sector 512 in pass 2; to go on from there:\n"
            "  quendrix video card.img --dest out --start 512\n");
}

}  // namespace
}  // namespace quendrix::cli
