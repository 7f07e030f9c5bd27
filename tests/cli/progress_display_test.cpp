/*
 * Tests ProgressDisplay in three ways: its static line formatting, the fitting of the bar line to
 * a terminal width, and its choice of style for TERM and the output descriptor. Instances write to
 * string streams in Lines or Quiet style. Before the progress calls, they are fed status text,
 * expected passes and a starting sector. The tests then check both the text written and the
 * position the display remembers.
 */
#include "progress_display.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace quendrix::cli {
namespace {

TEST(ProgressDisplayTest, LineShowsPercentSpeedEtaAndFound) {
  // 1,000,000 sectors of 512 bytes in 10 s is 51.2 MB/s; a quarter done leaves 30 s.
  EXPECT_EQ(ProgressDisplay::formatLine(1000000, 4000000, 7, 10.0, 512, "files"),
            " 25.0%    51.20 MB/s  ETA 00:00:30  files 7");
  // With a total of 0, the work counts as done: 100% with an ETA of zero.
  EXPECT_EQ(ProgressDisplay::formatLine(0, 0, 0, 0.0, 512, "found"),
            "100.0%     0.00 MB/s  ETA 00:00:00  found 0");
  // Nothing done in no elapsed time gives no speed, so the ETA is shown as unknown.
  EXPECT_EQ(ProgressDisplay::formatLine(0, 100, 0, 0.0, 512, "found"),
            "  0.0%     0.00 MB/s  ETA --:--:--  found 0");
}

TEST(ProgressDisplayTest, QuietPrintsNothingAndPlainLinesAreThrottled) {
  std::ostringstream quiet, lines;
  {
    ProgressDisplay q(quiet, ProgressDisplay::Style::Quiet);
    q.progress(1, 2, 0);
    q.status("pass");
    ProgressDisplay l(lines, ProgressDisplay::Style::Lines);
    // The thousand updates come faster than the plain-line interval, so together with the final
    // one they must leave exactly one line, as the newline count checks.
    for (int i = 0; i < 1000; ++i) l.progress(static_cast<unsigned>(i), 1000, 0);
    l.progress(1000, 1000, 3);  // the last update is always shown
  }
  EXPECT_EQ(quiet.str(), "");
  const std::string text = lines.str();
  EXPECT_EQ(text.find('\r'), std::string::npos);
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1);
  EXPECT_NE(text.find("100.0%"), std::string::npos);
}

TEST(ProgressDisplayTest, ShowsTheSectorOfTheTotalAndTheFilesFound) {
  std::ostringstream out;
  ProgressDisplay progress(out, ProgressDisplay::Style::Lines, 512, "files");
  // The search starts at sector 1000 of 5000, so 4000 sectors done is printed as sector 5000.
  progress.showSectorPosition(1000, 5000);
  progress.status("(pass)");
  progress.progress(512, 4000, 1);  // plain lines wait one interval
  progress.progress(4000, 4000, 3);
  const std::string text = out.str();
  // The update at 512 done would read sector 1512; it falls within the first interval and must not
  // appear.
  EXPECT_EQ(text.find("sector 1512"), std::string::npos) << text;
  // rfind at position 0 checks that the text begins with the status line followed at once by the
  // progress line.
  EXPECT_EQ(text.rfind("(pass)\nsector 5000 of total 5000  100.0%", 0), 0u) << text;
  EXPECT_NE(text.find("files 3\n"), std::string::npos) << text;

  std::ostringstream quiet;
  ProgressDisplay none(quiet, ProgressDisplay::Style::Quiet, 512, "files");
  none.showSectorPosition(0, 10);
  none.status("x");
  none.progress(10, 10, 1);
  EXPECT_EQ(quiet.str(), "");
}

TEST(ProgressDisplayTest, TheBarsLineFitsTheTerminalLeavingOutTheLeastUsefulFirst) {
  ProgressDisplay::Update u;
  u.fraction = 0.5;
  u.mbps = 48.25;
  // 3725 s is 1 h 2 min 5 s, shown as ETA 01:02:05; half of 15625000000 sectors is 7812500000, in
  // line with the fraction 0.5.
  u.etaSeconds = 3725;
  u.foundLabel = "files";
  u.found = 1234;
  u.pass = 1;
  u.passes = 2;
  u.sector = 7812500000;
  u.endSector = 15625000000;
  struct Case {
    std::size_t width;
    std::vector<std::string> shown;
    std::vector<std::string> left;
  } cases[] = {
      {200,
       {"[###############...............]", "pass 1 of 2", "sector 7812500000 of total 15625000000",
        " 50.0%", "48.25 MB/s", "ETA 01:02:05", "files 1234"},
       {}},
      {80, {"pass 1 of 2", " 50.0%", "48.25 MB/s", "ETA 01:02:05", "files 1234"}, {"[#", "sector"}},
      {60, {"pass 1 of 2", " 50.0%", "ETA 01:02:05", "files 1234"}, {"[#", "sector"}},
      {50, {"pass 1 of 2", " 50.0%", "ETA 01:02:05", "files 1234"}, {"[#", "sector", "MB/s"}},
      {30, {" 50.0%", "ETA 01:02:05"}, {"pass", "files", "MB/s"}},
      {4, {" 50"}, {"ETA"}},
  };
  for (const auto& c : cases) {
    const std::string line = ProgressDisplay::fitLine(u, c.width, true);
    // Every fitted line must be strictly shorter than the width, even at width 4, where only the
    // start of the percentage fits.
    EXPECT_LT(line.size(), c.width) << line;
    for (const auto& field : c.shown) EXPECT_NE(line.find(field), std::string::npos) << line;
    for (const auto& field : c.left) EXPECT_EQ(line.find(field), std::string::npos) << line;
  }
}

TEST(ProgressDisplayTest, TwoPassesAreNamedAndTheEtaIsForTheWholeWork) {
  std::ostringstream out;
  ProgressDisplay progress(out, ProgressDisplay::Style::Lines, 512, "files");
  // With two passes expected, the second status moves the display to pass 2, so the lines read
  // pass 1 of 2 and then pass 2 of 2.
  progress.expectPasses(2);
  progress.status("(first)");
  progress.progress(100, 100, 1);
  EXPECT_EQ(progress.lastPosition()->pass, 1u);
  progress.status("(second)");
  progress.progress(100, 100, 2);
  const std::string text = out.str();
  EXPECT_NE(text.find("(first)\npass 1 of 2  100.0%"), std::string::npos) << text;
  EXPECT_NE(text.find("(second)\npass 2 of 2  100.0%"), std::string::npos) << text;
  EXPECT_NE(text.find("ETA 00:00:00"), std::string::npos) << text;
  // Lines style must never emit terminal escape sequences.
  EXPECT_EQ(text.find('\x1b'), std::string::npos);
  EXPECT_EQ(progress.lastPosition()->pass, 2u);
  // The last position keeps the pass and the sector of the most recent update.
  EXPECT_EQ(progress.lastPosition()->sector, 100u);
}

TEST(ProgressDisplayTest, DumbTerminalsGetPlainLines) {
  const char* before = std::getenv("TERM");
  // TERM is saved and restored afterwards, so the change does not leak into later tests.
  const std::string saved = before != nullptr ? before : "";
  ::setenv("TERM", "dumb", 1);
  // Whatever stderr is, a dumb terminal cannot redraw a line.
  EXPECT_EQ(ProgressDisplay::styleFor(false, 2), ProgressDisplay::Style::Lines);
  // With the first argument true, the style is Quiet even on a dumb terminal.
  EXPECT_EQ(ProgressDisplay::styleFor(true, 2), ProgressDisplay::Style::Quiet);
  if (before != nullptr) {
    ::setenv("TERM", saved.c_str(), 1);
  } else {
    ::unsetenv("TERM");
  }
  // A file is not a terminal.
  EXPECT_EQ(ProgressDisplay::styleFor(false, -1), ProgressDisplay::Style::Lines);
}

}  // namespace
}  // namespace quendrix::cli
