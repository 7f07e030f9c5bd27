/*
 * Tests the recovered-data saver against in-memory fakes. FakeFiles hands out rows by folder self
 * number, and FakeExtractor writes them in blocks into a FileTarget while polling the stop and
 * skip flags. MemoryDestination records the folders, files, bytes and times that result. SaverTest
 * builds one tree in SetUp: dir1 (10) holds dir2 (20) and dirX (50), with dir3 (30) and dir4 (60)
 * beside it. Each save() call builds a fresh saver over that shared model, destination and flags,
 * so a test sets check states or flags first and then reads the outcome totals and the written
 * paths.
 */
#include "saving/recovered_data_saver.hpp"

#include <gtest/gtest.h>

#include <map>

#include "core/saving/memory_destination.hpp"
#include "fsrecovery/special_folders.hpp"

namespace quendrix::saving {
namespace {

using fsrecovery::ItemId;
using test::MemoryDestination;
using test::ScriptedDecisions;

// Only name and size vary between rows; type, date and time are the same for every file.
fsrecovery::FileListRow fileRow(const std::string& name, std::uint64_t size) {
  fsrecovery::FileListRow row;
  row.name = name;
  row.type = "Text file";
  row.size = size;
  row.date = "07-MAR-2011";
  row.time = "13:45:10";
  return row;
}

// Files by folder self reference; 0 is the root directory.
class FakeFiles final : public FolderFileSource {
 public:
  // Reached through operator[] in files(), so listing a folder with no files adds an empty entry
  // instead of failing.
  std::map<std::uint32_t, std::vector<FolderFile>> byFolder;
  // Bumped on every files() call, including calls for the miscellaneous folder.
  std::uint64_t listings = 0;

  // The default size of 10 makes FakeExtractor write three blocks (4, 4 and 2 bytes), which the
  // space tests rely on.
  void add(std::uint32_t self, const std::string& name, std::uint64_t size = 10,
           bool indexEntry = false) {
    FolderFile f;
    f.row = fileRow(name, size);
    // This seconds value is what CountIsWhatTheWalkSaves expects back as the saved file's time.
    f.modified = 1299505510;
    f.indexEntry = indexEntry;
    byFolder[self].push_back(f);
  }
  void files(const fsrecovery::FolderNode* folder, const std::atomic<bool>& stop,
             const std::function<bool(FolderFile&)>& each) override {
    ++listings;
    // A null folder stands for the root directory, whose files are stored under self 0.
    const std::uint32_t self = folder == nullptr ? 0 : folder->self;
    if (self == fsrecovery::kMiscellaneousSelf) return;
    // Each row is copied, so a callback that changes its FolderFile leaves byFolder as it was.
    for (auto f : byFolder[self]) {
      // Stop is checked before each file, and a callback returning false ends the listing early.
      if (stop.load() || !each(f)) return;
    }
  }
};

// Writes the row's size in 4-byte blocks of 'x', polling the flags before every block.
class FakeExtractor final : public FileExtractor {
 public:
  // Records every file handed to extract, including those that end skipped, stopped or failed.
  std::vector<std::string> names;
  ExtractResult extract(const fsrecovery::FileListRow& file, FileTarget& target,
                        const ExtractionControl& control) override {
    names.push_back(file.name);
    // Zero-size files never open the target; an empty file is created instead.
    if (file.size == 0) {
      target.createEmpty();
      return ExtractResult::Empty;
    }
    switch (target.open()) {
      case FileTarget::OpenResult::Opened:
        break;
      case FileTarget::OpenResult::Skip:
        return ExtractResult::Skipped;
      case FileTarget::OpenResult::Failed:
        return ExtractResult::WriteFailed;
      case FileTarget::OpenResult::StopSaving:
        return ExtractResult::Stopped;
    }
    const std::string block = "xxxx";
    // For size 10 the loop writes at 0, 4 and 8; the last pass writes min(4, 10 - 8) = 2 bytes.
    for (std::uint64_t written = 0; written < file.size; written += 4) {
      if (control.stopSaving->load()) {
        target.close();
        return ExtractResult::Stopped;
      }
      // exchange(false) clears the request as it is taken, so a skip applies to one file only and
      // the flag is false afterwards.
      if (control.skip->exchange(false)) {
        target.close();
        return ExtractResult::Skipped;
      }
      const auto n = std::min<std::uint64_t>(4, file.size - written);
      if (!target.write(std::as_bytes(std::span(block).first(n)))) {
        target.close();
        return ExtractResult::WriteFailed;
      }
    }
    target.close();
    return ExtractResult::Complete;
  }
};

class SaverTest : public ::testing::Test {
 public:
  // "/dest" must already exist as a folder in the memory destination before anything is saved
  // there.
  void SetUp() override {
    fs.folders.insert("/dest");
    root = model.ensureRoot();
    // The self numbers given here are the keys later passed to files.add, which is what ties files
    // to folders. dirX (50) gets no files.
    dir1 = add(fsrecovery::kNoItem, "dir1", 10);
    dir2 = add(dir1, "dir2", 20);
    add(dir1, "dirX", 50);
    dir3 = add(fsrecovery::kNoItem, "dir3", 30);
    add(fsrecovery::kNoItem, "dir4", 60);
    files.add(0, "root.txt");
    files.add(10, "one.txt");
    files.add(10, "two.txt");
    files.add(20, "deep.txt");
    files.add(30, "three.txt");
    files.add(60, "four.txt");
  }
  ItemId add(ItemId parent, const std::string& name, std::uint32_t self) {
    fsrecovery::FolderToAdd f;
    f.parentItem = parent;
    f.name = name;
    f.self = self;
    return model.addFolder(f);
  }
  // A new saver per call keeps its totals separate, but the destination, decisions and flags carry
  // over between calls in one test.
  SaveOutcome save(SaveScope scope = SaveScope::Tree, const ListSelection& list = {}) {
    RecoveredDataSaver saver(model, files, switcher, extractor, rules, skip);
    return saver.save(scope, list);
  }

  fsrecovery::RecoveredItemModel model;
  ItemId root = fsrecovery::kNoItem;
  ItemId dir1 = fsrecovery::kNoItem;
  ItemId dir2 = fsrecovery::kNoItem;
  ItemId dir3 = fsrecovery::kNoItem;
  FakeFiles files;
  FileSystemSwitch switcher;
  FakeExtractor extractor;
  MemoryDestination fs;
  ScriptedDecisions decisions;
  std::atomic<bool> stop{false};
  std::atomic<bool> skip{false};
  // Declared after fs, decisions and stop because members are initialised in declaration order and
  // rules is built from them.
  DestinationRules rules{fs, decisions, "/dest", stop};
};

TEST_F(SaverTest, CountIsWhatTheWalkSaves) {
  struct Case {
    std::string name;
    // Pointers to members, because the item ids only exist once SetUp has run, after the case
    // table is written.
    std::vector<ItemId SaverTest::*> checked;
    std::uint64_t files;
    std::uint64_t folders;
    std::vector<std::string> written;
  };
  // Everything gives six files and five folders (dir1, dir2, dirX, dir3, dir4); the root itself is
  // not counted as a folder, and empty dirX still appears as a folder path.
  const std::vector<Case> cases{
      {"everything",
       {&SaverTest::root},
       6,
       5,
       {"/dest/dir1/", "/dest/dir1/dir2/", "/dest/dir1/dir2/deep.txt", "/dest/dir1/dirX/",
        "/dest/dir1/one.txt", "/dest/dir1/two.txt", "/dest/dir3/", "/dest/dir3/three.txt",
        "/dest/dir4/", "/dest/dir4/four.txt", "/dest/root.txt"}},
      // dir1 is partial: it counts as a folder, but its own files stay out.
      {"a folder under a partial one",
       {&SaverTest::dir2},
       1,
       2,
       {"/dest/dir1/", "/dest/dir1/dir2/", "/dest/dir1/dir2/deep.txt"}},
      // "Root" is partial: the root directory's files stay out.
      {"two folders, root partial",
       {&SaverTest::dir1, &SaverTest::dir3},
       4,
       4,
       {"/dest/dir1/", "/dest/dir1/dir2/", "/dest/dir1/dir2/deep.txt", "/dest/dir1/dirX/",
        "/dest/dir1/one.txt", "/dest/dir1/two.txt", "/dest/dir3/", "/dest/dir3/three.txt"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears the previous case's check states before this case's items are checked.
    model.tree().setChecked(root, false);
    for (auto member : c.checked) model.tree().setChecked(this->*member, true);
    fs.files.clear();
    fs.folders = {"/", "/dest"};
    const auto outcome = save();
    EXPECT_EQ(outcome.result, SaveOutcome::Result::Completed);
    EXPECT_EQ(outcome.totals.totalFiles, c.files);
    EXPECT_EQ(outcome.totals.totalFolders, c.folders);
    EXPECT_EQ(outcome.totals.filesProcessed, c.files);
    EXPECT_EQ(outcome.totals.foldersProcessed, c.folders);
    EXPECT_EQ(outcome.totals.filesSaved, c.files);
    EXPECT_EQ(fs.below("/dest"), c.written);
  }
  // Checked after the loop, on the last case's output, which also wrote three.txt.
  EXPECT_EQ(fs.times["/dest/dir3/three.txt"], 1299505510);
}

TEST_F(SaverTest, NothingCheckedSavesNothing) {
  const auto outcome = save();
  // With nothing checked every total stays zero.
  EXPECT_EQ(outcome.totals, SaveTotals{});
  EXPECT_TRUE(fs.below("/dest").empty());
}

TEST_F(SaverTest, StopDuringTheCountCreatesNoFolder) {
  model.tree().setChecked(root, true);
  struct StopOnCount final : public SaveDecisions {
    std::atomic<bool>* stop = nullptr;
    ReplaceChoice replace(const std::string&, const std::string&) override { return {}; }
    LongPathAnswer longPath(const std::string&) override { return {}; }
    void destinationFull(std::string_view) override {}
    bool confirmSameDevice(const std::string&) override { return false; }
    // Called while counting; raising stop at the second counted file tests that the saver gives up
    // before creating any folder or extracting anything.
    void counting(std::uint64_t files, std::uint64_t) override {
      if (files == 2) stop->store(true);
    }
  } stopper;
  stopper.stop = &stop;
  DestinationRules stoppingRules(fs, stopper, "/dest", stop);
  RecoveredDataSaver saver(model, files, switcher, extractor, stoppingRules, skip);
  // Reset so that only folder creations made by this save are counted.
  fs.folderCalls = 0;
  const auto outcome = saver.save(SaveScope::Tree, {});
  EXPECT_EQ(outcome.result, SaveOutcome::Result::Stopped);
  EXPECT_EQ(fs.folderCalls, 0U);
  EXPECT_TRUE(fs.below("/dest").empty());
  EXPECT_TRUE(extractor.names.empty());
}

TEST_F(SaverTest, HostileNamesStayInsideTheDestination) {
  // Names are rewritten rather than followed: "..", "." and NUL become underscores and "/" inside
  // a name becomes "_", so "../.." turns into ".._.." while a bare ".." becomes "__".
  const auto evil = add(fsrecovery::kNoItem, "..", 40);
  add(evil, "../..", 41);
  files.add(40, "..");
  files.add(40, "a/b");
  files.add(41, std::string("x\0y", 3));
  files.add(41, ".");
  model.tree().setChecked(root, true);
  const auto outcome = save();
  EXPECT_EQ(outcome.result, SaveOutcome::Result::Completed);
  for (const auto& f : fs.folders) {
    EXPECT_TRUE(f == "/" || f == "/dest" || f.starts_with("/dest/")) << f;
    EXPECT_EQ(f.find("/../"), std::string::npos) << f;
  }
  for (const auto& [f, bytes] : fs.files) EXPECT_TRUE(f.starts_with("/dest/")) << f;
  EXPECT_TRUE(fs.files.contains("/dest/__/__"));
  EXPECT_TRUE(fs.files.contains("/dest/__/a_b"));
  EXPECT_TRUE(fs.folders.contains("/dest/__/.._.."));
  EXPECT_TRUE(fs.files.contains("/dest/__/.._../x_y"));
  EXPECT_TRUE(fs.files.contains("/dest/__/.._../_"));
}

TEST_F(SaverTest, FullDestinationStopsTheSaveAfterOneMessage) {
  model.tree().setChecked(root, true);
  // Each file is 10 bytes, so the first two fit (20) and the third runs out after 5 of its bytes.
  fs.spaceLeft = 25;  // two files and a half
  const auto outcome = save();
  EXPECT_EQ(outcome.result, SaveOutcome::Result::Failed);
  EXPECT_EQ(decisions.fullMessages.size(), 1U);
  EXPECT_EQ(outcome.totals.filesSaved, 2U);
  EXPECT_EQ(outcome.totals.filesFailed, 1U);
  // The third file reached the extractor and failed; the save stopped before the remaining three.
  EXPECT_EQ(extractor.names.size(), 3U);
}

TEST_F(SaverTest, StopAndSkipDuringTheWalk) {
  struct Case {
    std::string name;
    bool stopping;
    SaveOutcome::Result result;
    std::uint64_t handed;
    std::uint64_t saved;
    std::uint64_t skipped;
  };
  const std::vector<Case> cases{
      // Stop as the second file begins: it is closed as it is, nothing after it is written.
      {"stop", true, SaveOutcome::Result::Stopped, 2, 1, 1},
      // Skip leaves that file and goes on with the next.
      {"skip", false, SaveOutcome::Result::Completed, 6, 5, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs.files.clear();
    // Stop is reset from the previous case; skip is not, since the saver must already have cleared
    // it.
    stop = false;
    decisions.started = 0;
    // Fires as each file starts; at file 2 it raises stop or skip, which FakeExtractor sees before
    // its first block.
    decisions.onFileStarted = [&](std::uint64_t n) {
      if (n == 2) (c.stopping ? stop : skip).store(true);
    };
    model.tree().setChecked(root, true);
    const auto outcome = save();
    EXPECT_EQ(outcome.result, c.result);
    EXPECT_EQ(outcome.totals.filesProcessed, c.handed);
    EXPECT_EQ(outcome.totals.filesSaved, c.saved);
    EXPECT_EQ(outcome.totals.filesSkipped, c.skipped);
    EXPECT_FALSE(skip.load());
  }
}

TEST_F(SaverTest, OtherWriteFailuresCountTheFileFailedAndGoOn) {
  model.tree().setChecked(root, true);
  fs.spaceLeft = 25;
  // With an I/O error in place of a full destination, the same 25 bytes give two saved files and
  // four failed ones, and the save runs to the end.
  fs.writeError = DestinationError::Io;
  const auto outcome = save();
  EXPECT_EQ(outcome.result, SaveOutcome::Result::Completed);
  EXPECT_EQ(outcome.totals.filesSaved, 2U);
  EXPECT_EQ(outcome.totals.filesFailed, 4U);
  EXPECT_TRUE(decisions.fullMessages.empty());
}

TEST_F(SaverTest, IndexEntriesOfExistingTargetsAreInvalid) {
  // Two index entries are added to dir3, one with the name of its existing three.txt; all three
  // rows are counted, but the duplicate is reported invalid, leaving two saved.
  files.add(30, "three.txt", 10, true);
  files.add(30, "other.txt", 10, true);
  model.tree().setChecked(dir3, true);
  const auto outcome = save();
  EXPECT_EQ(outcome.totals.totalFiles, 3U);
  EXPECT_EQ(outcome.totals.filesSaved, 2U);
  EXPECT_EQ(outcome.totals.invalidEntries, 1U);
  EXPECT_EQ(decisions.invalid, std::vector<std::string>{"/dest/dir3/three.txt"});
}

TEST_F(SaverTest, ListScopeSavesRowsAndWholeFolders) {
  ListSelection list;
  list.folder = root;
  fsrecovery::FileListRow folderRow;
  folderRow.name = "dir1";
  folderRow.type = "FOLDER";
  folderRow.treeItem = dir1;
  fsrecovery::FileListRow other;
  other.name = "neither";
  other.type = "Something";
  // The folder row brings in dir1 with dir2 and dirX (three folders) and one.txt, two.txt and
  // deep.txt; with root.txt that makes four files. The row of another type is neither saved nor
  // counted.
  list.rows = {folderRow, fileRow("root.txt", 3), other};
  const auto outcome = save(SaveScope::List, list);
  EXPECT_EQ(outcome.totals.totalFiles, 4U);
  EXPECT_EQ(outcome.totals.totalFolders, 3U);
  const std::vector<std::string> written{
      "/dest/dir1/",      "/dest/dir1/dir2/",   "/dest/dir1/dir2/deep.txt",
      "/dest/dir1/dirX/", "/dest/dir1/one.txt", "/dest/dir1/two.txt",
      "/dest/root.txt"};
  EXPECT_EQ(fs.below("/dest"), written);
  // The row's own date and time.
  EXPECT_EQ(fs.times["/dest/root.txt"], 1299505510);
}

// Where one tree holds several file systems, a file row of the list is read through the file
// system of the folder it was listed in, even after a folder row made another one current.
TEST_F(SaverTest, ListScopeFileRowsAreReadThroughTheirFoldersFileSystem) {
  // Records the self number of each folder made current instead of switching anything.
  struct RecordingSwitch final : FileSystemSwitch {
    std::vector<std::uint32_t> made;
    void makeCurrent(const fsrecovery::FolderNode& folder) override { made.push_back(folder.self); }
  } recording;
  ListSelection list;
  list.folder = dir1;
  fsrecovery::FileListRow folderRow;
  folderRow.name = "dir2";
  folderRow.type = "FOLDER";
  folderRow.treeItem = dir2;
  list.rows = {folderRow, fileRow("one.txt", 3)};
  RecoveredDataSaver saver(model, files, recording, extractor, rules, skip);
  saver.save(SaveScope::List, list);
  // The count and the save: dir2 for the folder row, then dir1 for the file row.
  EXPECT_EQ(recording.made, (std::vector<std::uint32_t>{20, 10, 20, 10}));
}

}  // namespace
}  // namespace quendrix::saving
