/*
 * Tests the rules that decide where each extracted file or folder ends up in the destination,
 * against an in-memory file system and a queue of scripted answers to the questions the rules ask.
 * Each test sets the fake's path limits, existing files or queued answers, then drives
 * DestinationRules directly or through a DestinationFileTarget. It then checks the resulting path,
 * what the fake holds, how many questions were asked and the shared stop flag. The question counts
 * expected after each startSave call rely on that call forgetting answers given for all in an
 * earlier scenario.
 */
#include "saving/destination_rules.hpp"

#include <gtest/gtest.h>

#include "core/saving/memory_destination.hpp"
#include "saving/destination_file_target.hpp"

namespace quendrix::saving {
namespace {

using test::MemoryDestination;
using test::ScriptedDecisions;
using Action = ReplaceChoice::Action;

class DestinationRulesTest : public ::testing::Test {
 protected:
  // The root folder must exist in the fake before anything is saved, and startSave runs first so
  // every test begins with no remembered answers.
  void SetUp() override {
    fs.folders.insert("/dest");
    rules.startSave();
  }
  // Writes one small file through the rules as an extractor would; returns where it went.
  std::string save(const std::string& path, const std::string& bytes = "new") {
    // The display name is the text after the last slash, so "/dest/f0.txt" gives "f0.txt"; with no
    // slash, npos + 1 wraps to 0 and the whole path is used.
    DestinationFileTarget target(rules, path, path.substr(path.rfind('/') + 1));
    // A refused open (skipped, ignored or cancelled) returns "", which the case tables use to mean
    // "not written".
    if (target.open() != FileTarget::OpenResult::Opened) return "";
    target.write(std::as_bytes(std::span(bytes)));
    target.close();
    // path() is where the bytes actually went, which differs from the requested path after a
    // rename or a long-path move.
    return target.path();
  }

  MemoryDestination fs;
  ScriptedDecisions decisions;
  // Shared with the rules, which set it on Cancel and on a full destination; it must be declared
  // before rules so it is built before rules takes it.
  std::atomic<bool> stop{false};
  DestinationRules rules{fs, decisions, "/dest/", stop};
};

TEST_F(DestinationRulesTest, ProbeFolderTestsTheDestination) {
  EXPECT_TRUE(DestinationRules::prepareDestination(fs, "/dest"));
  // Preparing an existing destination leaves no probe folder behind.
  EXPECT_FALSE(fs.exists("/dest/qvsave"));
  // A missing destination is made when its parent exists, refused when not.
  EXPECT_TRUE(DestinationRules::prepareDestination(fs, "/dest/new"));
  EXPECT_TRUE(fs.folders.contains("/dest/new"));
  EXPECT_FALSE(DestinationRules::prepareDestination(fs, "/none/deeper"));
  // A relative path is refused even though nothing checks its parent.
  EXPECT_FALSE(DestinationRules::prepareDestination(fs, "relative"));
}

TEST_F(DestinationRulesTest, AutomaticRenameCountsUpToAFreeName) {
  struct Case {
    std::vector<std::string> existing;
    std::string path;
    std::string renamed;
  };
  // The counter starts at 0 and goes before the last dot only, so "a.tar.gz" becomes
  // "a.tar_qv_0.gz"; a name with no dot gets it at the end.
  const std::vector<Case> cases{
      {{"/dest/photo.jpg"}, "/dest/photo.jpg", "/dest/photo_qv_0.jpg"},
      {{"/dest/photo.jpg", "/dest/photo_qv_0.jpg"}, "/dest/photo.jpg", "/dest/photo_qv_1.jpg"},
      {{"/dest/README"}, "/dest/README", "/dest/README_qv_0"},
      {{"/dest/a.tar.gz"}, "/dest/a.tar.gz", "/dest/a.tar_qv_0.gz"},
  };
  for (const auto& c : cases) {
    fs.files.clear();
    for (const auto& f : c.existing) fs.files[f] = "old";
    EXPECT_EQ(rules.automaticRename(c.path), c.renamed) << c.path;
  }
}

TEST_F(DestinationRulesTest, ReplaceAnswersOnceAskAgainAllDoNot) {
  struct Case {
    ReplaceChoice first;
    std::size_t asked;                 // questions over three conflicts
    std::vector<std::string> written;  // where the three files went ("" not written)
    std::string oldContent;            // what /dest/f0.txt holds afterwards
  };
  // The second field is the for-all flag: when true, one question covers all three conflicts, so
  // asked is 1 instead of 3. Rename writes beside the old file, so f0.txt still holds "old".
  const std::vector<Case> cases{
      {{Action::Overwrite, false, ""}, 3, {"/dest/f0.txt", "/dest/f1.txt", "/dest/f2.txt"}, "new"},
      {{Action::Overwrite, true, ""}, 1, {"/dest/f0.txt", "/dest/f1.txt", "/dest/f2.txt"}, "new"},
      {{Action::Skip, false, ""}, 3, {"", "", ""}, "old"},
      {{Action::Skip, true, ""}, 1, {"", "", ""}, "old"},
      {{Action::Rename, false, ""},
       3,
       {"/dest/f0_qv_0.txt", "/dest/f1_qv_0.txt", "/dest/f2_qv_0.txt"},
       "old"},
      {{Action::Rename, true, ""},
       1,
       {"/dest/f0_qv_0.txt", "/dest/f1_qv_0.txt", "/dest/f2_qv_0.txt"},
       "old"},
  };
  for (const auto& c : cases) {
    fs.files.clear();
    decisions.replaceAsked.clear();
    decisions.replaceAnswers = {c.first};
    // Without this, a for-all answer from the previous case would be reused and no question asked.
    rules.startSave();
    // All three targets exist before saving, so each save meets a conflict.
    for (int i = 0; i < 3; ++i) fs.files["/dest/f" + std::to_string(i) + ".txt"] = "old";
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(save("/dest/f" + std::to_string(i) + ".txt"), c.written[i]) << i;
    }
    EXPECT_EQ(decisions.replaceAsked.size(), c.asked);
    EXPECT_EQ(fs.files["/dest/f0.txt"], c.oldContent);
  }
}

TEST_F(DestinationRulesTest, CancelSkipsTheFileAndStopsTheSave) {
  fs.files["/dest/a.txt"] = "old";
  decisions.replaceAnswers = {{Action::Cancel, false, ""}};
  EXPECT_EQ(save("/dest/a.txt"), "");
  // Cancel both refuses this file and raises the shared stop flag for the rest of the save.
  EXPECT_TRUE(stop.load());
  EXPECT_EQ(fs.files["/dest/a.txt"], "old");
}

TEST_F(DestinationRulesTest, ShortNameForTooLongPaths) {
  fs.pathLimits = {40, 255};
  struct Case {
    std::string longName;
    std::string sfn;
    std::optional<std::string> expected;
  };
  // "/dest/folder/" is 13 bytes: names up to 27 bytes fit.
  const std::vector<Case> cases{
      {"Holiday pictures 2024.jpeg", "", std::nullopt},
      {"Holiday pictures 2024 at sea.jpeg", "", "HOLIDA~(1).JPEG"},
      {"Holiday pictures 2024 at sea.jpeg", "HOLIDA~1.JPE", "HOLIDA~1.JPE"},
      {"no extension at all in this name", "", "NO EXT~(1)"},
      {"\xC3\xA9t\xC3\xA9 \xC3\xA0 la mer, les photos.jpg", "",
       "\xC3\xA9T\xC3\xA9 \xC3\xA0 ~(1).JPG"},
  };
  // With 27 bytes free, the 26-byte name fits and needs no short name. Longer names get six
  // characters, uppercased in ASCII, then "~(1)" and the uppercased extension. A given short name
  // is used as it is. Multi-byte letters count as one character each and are kept unchanged.
  for (const auto& c : cases) {
    EXPECT_EQ(rules.shortName("/dest/folder", c.longName, c.sfn), c.expected) << c.longName;
  }
}

TEST_F(DestinationRulesTest, ShortNameOfAShortLongNameKeepsTheExtensionTwice) {
  fs.pathLimits = {8, 255};
  // "/dest/a.txt" is 11 bytes, over the limit of 8. The stem takes all five characters of "a.txt",
  // dot included, so the extension appears twice.
  EXPECT_EQ(rules.shortName("/dest", "a.txt", ""), "A.TXT~(1).TXT");
}

TEST_F(DestinationRulesTest, MakeFolderMakesTheLevelsAbove) {
  EXPECT_EQ(rules.makeFolder("/dest/a/b/c"), "/dest/a/b/c");
  EXPECT_TRUE(fs.folders.contains("/dest/a"));
  EXPECT_TRUE(fs.folders.contains("/dest/a/b/c"));
  // Asking again for a folder that now exists returns the same path rather than failing.
  EXPECT_EQ(rules.makeFolder("/dest/a/b/c"), "/dest/a/b/c");
}

TEST_F(DestinationRulesTest, LongPathChoicesWithDoForAll) {
  // "/dest/" plus a 30-byte name is 36 bytes, over 30. Ignore returns nullopt. Moving gives
  // "/dest/QVX_Miscellaneous/…", still too long, so the folder becomes the fallback itself. "/o/…"
  // is 33 bytes, also too long, so browsing falls back the same way.
  fs.pathLimits = {30, 255};
  const std::string longA = "/dest/a-folder-name-that-is-too-long";
  const std::string longB = "/dest/b-folder-name-that-is-too-long";
  struct Case {
    LongPathAnswer answer;
    std::optional<std::string> a;
    std::optional<std::string> b;
    std::size_t asked;
  };
  const std::vector<Case> cases{
      {{LongPathChoice::Ignore, false, ""}, std::nullopt, std::nullopt, 2},
      {{LongPathChoice::Ignore, true, ""}, std::nullopt, std::nullopt, 1},
      // The moved path is too long as well: the folder goes into QVX_Miscellaneous itself.
      {{LongPathChoice::MoveToMiscellaneous, true, ""},
       "/dest/QVX_Miscellaneous",
       "/dest/QVX_Miscellaneous",
       1},
      {{LongPathChoice::BrowseOther, false, "/o"},
       "/dest/QVX_Miscellaneous",
       "/dest/QVX_Miscellaneous",
       2},
  };
  for (const auto& c : cases) {
    rules.startSave();
    decisions.longPathAsked.clear();
    decisions.longPathAnswers = {c.answer};
    EXPECT_EQ(rules.makeFolder(longA), c.a);
    EXPECT_EQ(rules.makeFolder(longB), c.b);
    EXPECT_EQ(decisions.longPathAsked.size(), c.asked);
  }
}

TEST_F(DestinationRulesTest, LongPathMovesAFolderUnderTheFallback) {
  // The first limit is the whole path and the second a single name. A 25-byte name fails the
  // 20-byte name limit wherever it goes.
  fs.pathLimits = {40, 20};
  fs.folders.insert("/other");
  decisions.longPathAnswers = {{LongPathChoice::BrowseOther, true, "/other/"}};
  // A name too long anywhere: the folder goes into QVX_Miscellaneous itself.
  EXPECT_EQ(rules.makeFolder("/dest/x/a name longer than twenty"), "/dest/QVX_Miscellaneous");
  // Only the last level survives the move, and the second folder reuses the for-all answer.
  EXPECT_EQ(rules.makeFolder("/dest/deep/deeper/deepest/and/more/levels/here/x1"), "/other/x1");
  EXPECT_EQ(rules.makeFolder("/dest/deep/deeper/deepest/and/more/levels/here/x2"), "/other/x2");
  EXPECT_EQ(decisions.longPathAsked.size(), 1U);
}

TEST_F(DestinationRulesTest, FileOpenMakesItsFolderThenTakesTheLongPathWay) {
  fs.pathLimits = {32, 255};
  fs.folders.insert("/o");
  // At 22 bytes this path fits, so the missing folder is made and the file opens where asked.
  EXPECT_EQ(save("/dest/missing/file.txt"), "/dest/missing/file.txt");
  decisions.longPathAnswers = {{LongPathChoice::BrowseOther, true, "/o"}};
  // At 35 bytes the path is over 32, so the file moves under "/o" and keeps its last folder "h";
  // the folders on the original path are still made.
  EXPECT_EQ(save("/dest/a/b/c/d/e/f/g/h/file name.txt"), "/o/h/file name.txt");
  EXPECT_TRUE(fs.folders.contains("/dest/a/b/c/d/e/f/g/h"));
  // Ignore for all: every later long path is left out without asking.
  rules.startSave();
  decisions.longPathAsked.clear();
  decisions.longPathAnswers = {{LongPathChoice::Ignore, true, ""}};
  EXPECT_EQ(save("/dest/a/b/c/d/e/f/g/h/another name.txt"), "");
  EXPECT_EQ(save("/dest/a/b/c/d/e/f/g/h/yet another.txt"), "");
  EXPECT_EQ(decisions.longPathAsked.size(), 1U);
}

TEST_F(DestinationRulesTest, WriteFailuresAreNotSuccess) {
  struct Case {
    DestinationError error;
    DestinationFileTarget::Outcome outcome;
    bool stops;
  };
  const std::vector<Case> cases{
      {DestinationError::NoSpace, DestinationFileTarget::Outcome::Full, true},
      {DestinationError::Io, DestinationFileTarget::Outcome::Failed, false},
      {DestinationError::FileTooBig, DestinationFileTarget::Outcome::Failed, false},
  };
  for (const auto& c : cases) {
    stop = false;
    decisions.fullMessages.clear();
    rules.startSave();
    fs.files.clear();
    // Only 4 bytes fit, so the first write succeeds and the second fails with the scripted error.
    fs.spaceLeft = 4;
    fs.writeError = c.error;
    DestinationFileTarget target(rules, "/dest/f.bin", "f.bin");
    ASSERT_EQ(target.open(), FileTarget::OpenResult::Opened);
    const std::string bytes = "0123456789";
    EXPECT_TRUE(target.write(std::as_bytes(std::span(bytes).first(4))));
    EXPECT_FALSE(target.write(std::as_bytes(std::span(bytes).subspan(4))));
    target.close();
    EXPECT_EQ(target.outcome(), c.outcome);
    // Only NoSpace stops the save and shows the full-destination message; other errors fail just
    // this file.
    EXPECT_EQ(stop.load(), c.stops);
    EXPECT_EQ(decisions.fullMessages.size(), c.stops ? 1U : 0U);
    if (c.stops) {
      EXPECT_EQ(decisions.fullMessages[0], kDestinationFullText);
    }
  }
}

TEST_F(DestinationRulesTest, EmptyEntryNeverReplacesAFile) {
  fs.files["/dest/keep.txt"] = "precious";
  DestinationFileTarget existing(rules, "/dest/keep.txt", "keep.txt");
  // An empty entry never overwrites an existing file; it is reported as skipped.
  existing.createEmpty();
  EXPECT_EQ(fs.files["/dest/keep.txt"], "precious");
  EXPECT_EQ(existing.outcome(), DestinationFileTarget::Outcome::Skipped);
  DestinationFileTarget fresh(rules, "/dest/new/empty.txt", "empty.txt");
  // A missing folder is made for an empty file just as for one that is written.
  fresh.createEmpty();
  EXPECT_EQ(fresh.outcome(), DestinationFileTarget::Outcome::Written);
  EXPECT_TRUE(fs.files.contains("/dest/new/empty.txt"));
}

TEST_F(DestinationRulesTest, ClosedFileKeepsItsRecoveredDate) {
  DestinationFileTarget target(rules, "/dest/dated.txt", "dated.txt", 1300000000);
  ASSERT_EQ(target.open(), FileTarget::OpenResult::Opened);
  // close applies the time passed to the constructor to the written file.
  target.close();
  EXPECT_EQ(fs.times["/dest/dated.txt"], 1300000000);
}

}  // namespace
}  // namespace quendrix::saving
