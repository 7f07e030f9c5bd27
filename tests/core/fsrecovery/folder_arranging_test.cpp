/*
 * Checks how arrangeFolders places found folders into the recovered tree. Each Scenario fills a
 * RecoveredItemModel by three routes: folders added under Root at once, unclaimed root-directory
 * rows, and pending rows, with the QVX_Miscellaneous row appended first unless noMisc is set. The
 * model is then arranged and the printed tree is compared. The arrange helper also checks that
 * arranging empties both queues and the cluster index, and that the progress total equals the
 * number of items queued beforehand. The caller passes in the DirNameCounter that numbers nameless
 * folders, so each arrange call that reuses one counter continues its numbering.
 */
#include "fsrecovery/folder_arranging.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fsrecovery/miscellaneous_folder.hpp"
#include "fsrecovery/special_folders.hpp"
#include "fsrecovery/tree_text.hpp"

namespace quendrix::fsrecovery {
namespace {

// Short alias for the self number of the miscellaneous folder, used where a scenario adds that
// folder itself.
constexpr std::uint32_t kMisc = kMiscellaneousSelf;

// One found folder: self is its own number and parent is the number it names as its parent, which
// may match no folder at all.
struct Found {
  std::string name;
  std::uint32_t self;
  std::uint32_t parent;
  bool deleted = false;
};

struct Scenario {
  const char* what;
  std::vector<Found> atOnce;   // added under "Root" while scanning (parent 0)
  std::vector<Found> rootDir;  // root-directory folders no cluster claimed
  std::vector<Found> pending;  // "QVX_Miscellaneous" is pending first unless noMisc
  // Expected treeText output: one line per folder, indented two spaces per level below Root.
  const char* tree;
  // When true no miscellaneous row is queued, so any folder left over must make arrangeFolders
  // create one.
  bool noMisc = false;
  // The parent number that counts as the root: 0 in most scenarios, 5 in the NTFS one.
  std::uint32_t rootParent = 0;
};

// Progress sink that fails the test if done ever exceeds total or goes backwards, and keeps the
// last total for the caller to check.
class RecordingProgress : public ProgressSink {
 public:
  void progress(std::uint64_t done, std::uint64_t total, std::uint64_t) override {
    EXPECT_LE(done, total);
    EXPECT_GE(done, lastDone);
    lastDone = done;
    lastTotal = total;
  }
  std::uint64_t lastDone = 0;
  std::uint64_t lastTotal = 0;
};

// Builds the model, arranges it and returns the printed tree, adding EXPECT checks on the model's
// state afterwards.
std::string arrange(const Scenario& s, DirNameCounter& dirNames) {
  RecoveredItemModel model;
  for (const auto& f : s.atOnce) {
    model.addFolder({.name = f.name, .self = f.self, .parent = f.parent, .deleted = f.deleted});
  }
  // Appended before the scenario's own pending rows, so the miscellaneous folder is the first
  // pending row.
  if (!s.noMisc) model.pending().append(miscellaneousPendingRow({}));
  for (const auto& f : s.pending) {
    model.pending().append(
        {.name = f.name, .self = f.self, .parent = f.parent, .deleted = f.deleted});
  }
  for (const auto& f : s.rootDir) {
    model.rootDir().append({.self = f.self, .name = f.name, .deleted = f.deleted});
  }
  RecordingProgress progress;
  // Taken before arranging, because arranging empties the queues: for example one at-once folder,
  // the misc row and three pending rows give 5 plus the root-directory rows.
  const std::uint64_t expectedTotal =
      model.pending().size() + model.rootDir().size() + model.nodes().size();
  arrangeFolders(model, dirNames, progress, s.rootParent);
  EXPECT_TRUE(model.pending().empty()) << s.what;
  EXPECT_TRUE(model.rootDir().empty()) << s.what;
  EXPECT_EQ(model.clusterIndex().size(), 0u) << s.what;
  EXPECT_EQ(progress.lastTotal, expectedTotal) << s.what;
  return treeText(model.tree());
}

TEST(ArrangeFoldersTest, PlacesFoundFolders) {
  // In the expected trees "[deleted]" marks a deleted flag, " (1)", " (2)" number other folders
  // with the same name under one parent, and DIR_n names folders that have no name.
  const Scenario scenarios[] = {
      {"subtrees attach breadth first; orphans and unclaimed root folders go to misc",
       {{"docs", 10, 0}},
       {{"unclaimed", 50, 0}},
       {{"deep", 30, 20}, {"orphan", 40, 99}, {"sub", 20, 10}},
       "Root\n  docs\n    sub\n      deep\n  QVX_Miscellaneous\n    unclaimed\n    orphan\n"},
      {"nameless folders are numbered in the order they attach",
       {{"a", 10, 0}},
       {},
       {{"", 30, 20}, {"", 20, 10}, {"", 21, 10}},
       "Root\n  a\n    DIR_1\n      DIR_3\n    DIR_2\n  QVX_Miscellaneous\n"},
      {"pending folders whose parent is the root go under Root after those added at once",
       {{"first", 10, 0}},
       {},
       {{"second", 11, 0}, {"inner", 12, 11}},
       "Root\n  first\n  QVX_Miscellaneous\n  second\n    inner\n"},
      {"an orphan keeps the found folders below it",
       {},
       {},
       {{"child", 61, 60}, {"lost", 60, 77}, {"grandchild", 62, 61}},
       "Root\n  QVX_Miscellaneous\n    lost\n      child\n        grandchild\n"},
      {"folders naming each other as parent still get placed",
       {},
       {},
       {{"x", 1, 2}, {"y", 2, 1}},
       "Root\n  QVX_Miscellaneous\n    y\n      x\n"},
      {"a self reference already shown is not added again",
       {{"a", 10, 0}},
       {{"a-again", 10, 0}},
       {{"b", 20, 10}, {"b-copy", 20, 10}, {"a-copy", 10, 99}},
       "Root\n  a\n    b\n  QVX_Miscellaneous\n"},
      {"different folders with one name under one parent are numbered",
       {{"a", 10, 0}},
       {{"n", 50, 0}, {"n", 51, 0}},
       {{"n", 20, 10}, {"n", 21, 10}, {"n", 22, 10}, {"n", 23, 88}},
       "Root\n  a\n    n\n    n (1)\n    n (2)\n  QVX_Miscellaneous\n    n\n    n (1)\n"
       "    n (2)\n"},
      {"deleted flags are kept",
       {{"gone", 10, 0, true}},
       {{"_ld", 50, 0, true}},
       {{"sub", 20, 10, true}},
       "Root\n  gone [deleted]\n    sub [deleted]\n  QVX_Miscellaneous\n    _ld [deleted]\n"},
      {"a folder named like the misc folder is dropped",
       {},
       {},
       {{"QVX_Miscellaneous", 30, 0}, {"inside", 31, 30}},
       "Root\n  QVX_Miscellaneous\n    inside\n"},
      {"leftovers create the misc folder when the scan did not",
       {{"a", 10, 0}},
       {},
       {{"orphan", 40, 99}},
       "Root\n  a\n  QVX_Miscellaneous\n    orphan\n",
       true},
      {"NTFS: record 5 is the root, misc is added when the scan starts",
       {{"QVX_Miscellaneous", kMisc, 0}},
       {},
       {{"sys", 7, 3}, {"users", 30, 5}, {"me", 31, 30}},
       "Root\n  QVX_Miscellaneous\n    sys\n  users\n    me\n",
       true,
       5},
      {"nothing found: Root and misc only", {}, {}, {}, "Root\n  QVX_Miscellaneous\n"},
  };
  for (const auto& s : scenarios) {
    // A fresh counter for each scenario, so DIR_ numbering starts again at 1.
    DirNameCounter dirNames;
    EXPECT_EQ(arrange(s, dirNames), s.tree) << s.what;
  }
}

TEST(ArrangeFoldersTest, DirNumbersRunOnAcrossScansUntilReset) {
  // One nameless folder whose parent 99 is not found, with no misc row queued: it becomes DIR_n
  // under a miscellaneous folder that arranging creates.
  const Scenario s{"", {}, {}, {{"", 20, 99}}, "", true};
  DirNameCounter dirNames;
  EXPECT_EQ(arrange(s, dirNames), "Root\n  QVX_Miscellaneous\n    DIR_1\n");
  // The same counter goes on from 1 to 2 across scans.
  EXPECT_EQ(arrange(s, dirNames), "Root\n  QVX_Miscellaneous\n    DIR_2\n");
  // Only reset brings the numbering back to DIR_1.
  dirNames.reset();
  EXPECT_EQ(arrange(s, dirNames), "Root\n  QVX_Miscellaneous\n    DIR_1\n");
}

}  // namespace
}  // namespace quendrix::fsrecovery
