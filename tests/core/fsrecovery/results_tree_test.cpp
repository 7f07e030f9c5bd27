/*
 * Exercises ResultsTree: inserting items with optional FolderNode back-links, three-state checking
 * that spreads down to descendants and is summarised up to ancestors, listener events, id
 * allocation across clear, case-insensitive child sorting, pre-order walks that can skip or stop,
 * checked-only walks, and path lookup and text printing. SampleTree builds a fixed tree in its
 * member initialisers, which run in declaration order, so each insert sees its parent's id already
 * assigned. Its states() renders every item's check state in pre-order as one character, so a
 * whole-tree expectation fits in a seven-letter string.
 */
#include "fsrecovery/results_tree.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fsrecovery/tree_text.hpp"

namespace quendrix::fsrecovery {
namespace {

// Root > a > (a1, a2 > (a21, a22)), b
struct SampleTree {
  ResultsTree tree;
  // Sized to six before any insert takes &nodes[i], and never grown afterwards, since a
  // reallocation would leave the tree holding pointers into freed storage.
  std::vector<FolderNode> nodes = std::vector<FolderNode>(6);
  // The root has no parent (kNoItem) and no FolderNode; every later member depends on it through
  // declaration order.
  ItemId root = tree.insert(kNoItem, "Root", ItemKind::Root);
  ItemId a = tree.insert(root, "a", ItemKind::Folder, &nodes[0]);
  ItemId a1 = tree.insert(a, "a1", ItemKind::Folder, &nodes[1]);
  ItemId a2 = tree.insert(a, "a2", ItemKind::Folder, &nodes[2]);
  ItemId a21 = tree.insert(a2, "a21", ItemKind::Folder, &nodes[3]);
  ItemId a22 = tree.insert(a2, "a22", ItemKind::Folder, &nodes[4]);
  ItemId b = tree.insert(root, "b", ItemKind::Folder, &nodes[5]);

  std::string states() const {
    std::string out;
    tree.walk(kNoItem, [&](ItemId item, int) {
      const CheckState s = tree.checkState(item);
      // X for Checked, ~ for Partial, . for Unchecked, one character per item in walk order.
      out += s == CheckState::Checked ? 'X' : s == CheckState::Partial ? '~' : '.';
      // Always descending makes states() cover all seven items, matching the pre-order in each
      // case string.
      return WalkStep::Descend;
    });
    return out;
  }
};

TEST(ResultsTreeTest, CheckingPropagatesDownAndSummarisesUp) {
  struct Step {
    ItemId SampleTree::*item;
    bool checked;
  };
  struct Case {
    std::vector<Step> steps;
    const char* states;  // pre-order: Root a a1 a2 a21 a22 b
  };
  // Trace of the third case: checking a21 leaves sibling a22 unchecked, so a2 is Partial; a has
  // unchecked a1 and Partial a2, so it is Partial, and so is Root, giving "~~.~X..". The fifth
  // case checks the three leaves under a one by one and ends with the same string as checking a
  // directly, so summaries built from below match a check from above. The last case shows that
  // unchecking an ancestor clears every descendant.
  const Case cases[] = {
      {{{&SampleTree::a, true}}, "~XXXXX."},
      {{{&SampleTree::root, true}}, "XXXXXXX"},
      {{{&SampleTree::a21, true}}, "~~.~X.."},
      {{{&SampleTree::a21, true}, {&SampleTree::a22, true}}, "~~.XXX."},
      {{{&SampleTree::a21, true}, {&SampleTree::a22, true}, {&SampleTree::a1, true}}, "~XXXXX."},
      {{{&SampleTree::root, true}, {&SampleTree::a22, false}}, "~~X~X.X"},
      {{{&SampleTree::root, true}, {&SampleTree::a, false}}, "~.....X"},
      {{{&SampleTree::root, true}, {&SampleTree::root, false}}, "......."},
      {{{&SampleTree::a22, true}, {&SampleTree::a2, false}}, "......."},
  };
  for (const auto& c : cases) {
    // A fresh tree for each case keeps steps from one case out of the next.
    SampleTree t;
    for (const auto& step : c.steps) t.tree.setChecked(t.*step.item, step.checked);
    EXPECT_EQ(t.states(), c.states);
  }
}

// After Root is checked, each new child starts Unchecked and its parent is recomputed from its
// children: a keeps its checked children and becomes Partial, while b, whose only child is b1,
// drops to Unchecked.
TEST(ResultsTreeTest, NewItemsAreUncheckedAndParentsFollow) {
  SampleTree t;
  t.tree.setChecked(t.root, true);
  // No FolderNode is passed; the node argument is optional.
  const ItemId a3 = t.tree.insert(t.a, "a3", ItemKind::Folder);
  const ItemId b1 = t.tree.insert(t.b, "b1", ItemKind::Folder);
  EXPECT_EQ(t.tree.checkState(a3), CheckState::Unchecked);
  EXPECT_EQ(t.tree.checkState(t.a), CheckState::Partial);
  EXPECT_EQ(t.tree.checkState(b1), CheckState::Unchecked);
  EXPECT_EQ(t.tree.checkState(t.b), CheckState::Unchecked);
  EXPECT_EQ(t.tree.checkState(t.root), CheckState::Partial);
}

class RecordingListener : public ResultsTreeListener {
 public:
  // Each event is logged as its name followed by the item id, e.g. "insert1".
  void itemInserted(ItemId item) override { log("insert", item); }
  void itemRenamed(ItemId item) override { log("rename", item); }
  void itemChanged(ItemId item) override { log("change", item); }
  void checkStateChanged(ItemId item) override { log("check", item); }
  void itemExpanded(ItemId item) override { log("expand", item); }
  void childrenSorted(ItemId item) override { log("sort", item); }
  void cleared() override { events.push_back("clear"); }
  std::vector<std::string> events;

 private:
  void log(const char* what, ItemId item) { events.push_back(what + std::to_string(item)); }
};

// Ids start at 1, so root is 1 and x is 2. Repeating expand or rename with nothing to change adds
// no event. setChecked(x) reports x first and then root, whose summary follows its only child.
// After removeListener the count stays at nine.
TEST(ResultsTreeTest, ListenersFollowEveryChangeOnce) {
  ResultsTree tree;
  RecordingListener listener;
  tree.addListener(&listener);
  const ItemId root = tree.insert(kNoItem, "Root", ItemKind::Root);
  const ItemId x = tree.insert(root, "x", ItemKind::Folder);
  tree.expand(root);
  // The second expand of an already expanded item is silent.
  tree.expand(root);
  tree.rename(x, "y");
  // Renaming to the text the item already has is silent.
  tree.rename(x, "y");
  tree.setChecked(x, true);
  tree.notifyChanged(x);
  tree.sortChildren(root);
  tree.clear();
  EXPECT_EQ(listener.events,
            (std::vector<std::string>{"insert1", "insert2", "expand1", "rename2", "check2",
                                      "check1", "change2", "sort1", "clear"}));
  tree.removeListener(&listener);
  tree.insert(kNoItem, "Root", ItemKind::Root);
  EXPECT_EQ(listener.events.size(), 9u);
}

// Ids keep counting after clear, so an id from before clear can't alias a new item. text() on a
// gone id throws std::out_of_range, and size() counts only live items.
TEST(ResultsTreeTest, IdsAreNotReusedAfterClear) {
  ResultsTree tree;
  const ItemId first = tree.insert(kNoItem, "Root", ItemKind::Root);
  tree.clear();
  EXPECT_FALSE(tree.contains(first));
  EXPECT_THROW(tree.text(first), std::out_of_range);
  const ItemId second = tree.insert(kNoItem, "Root", ItemKind::Root);
  EXPECT_NE(second, first);
  EXPECT_EQ(tree.size(), 1u);
}

// Inserting with a node writes the new id into node.treeItem, and node() hands the same pointer
// back.
TEST(ResultsTreeTest, NodeLearnsItsItem) {
  ResultsTree tree;
  FolderNode node;
  const ItemId item = tree.insert(kNoItem, "x", ItemKind::Folder, &node);
  EXPECT_EQ(node.treeItem, item);
  EXPECT_EQ(tree.node(item), &node);
}

// "Bravo" and "bravo" compare equal ignoring case and keep their insertion order (b before b2).
// row() reflects the new positions, so b2 moves from 3 to 2.
TEST(ResultsTreeTest, SortsChildrenIgnoringCaseAndKeepsRows) {
  ResultsTree tree;
  const ItemId root = tree.insert(kNoItem, "Root", ItemKind::Root);
  const ItemId c = tree.insert(root, "charlie", ItemKind::Folder);
  const ItemId b = tree.insert(root, "Bravo", ItemKind::Folder);
  const ItemId a = tree.insert(root, "alpha", ItemKind::Folder);
  const ItemId b2 = tree.insert(root, "bravo", ItemKind::Folder);
  tree.sortChildren(root);
  EXPECT_EQ(tree.children(root), (std::vector<ItemId>{a, b, b2, c}));
  EXPECT_EQ(tree.row(b2), 2u);
  EXPECT_EQ(tree.row(c), 3u);
}

// walkChecked visits only Checked and Partial items. Unchecked a1 and a22 are skipped, depth
// counts from the start item, and the state passed in is the item's own summary.
TEST(ResultsTreeTest, CheckedWalkSkipsUncheckedSubtrees) {
  SampleTree t;
  t.tree.setChecked(t.a21, true);
  t.tree.setChecked(t.b, true);
  std::string seen;
  t.tree.walkChecked(t.root, [&](ItemId item, int depth, CheckState state) {
    seen += t.tree.text(item) + ":" + std::to_string(depth) +
            (state == CheckState::Partial ? "~ " : "X ");
    return WalkStep::Descend;
  });
  EXPECT_EQ(seen, "Root:0~ a:1~ a2:2~ a21:3X b:1X ");
}

// SkipChildren on a2 hides a21 and a22, so the Stop meant for a22 never fires; the Stop at b ends
// the walk with b already recorded.
TEST(ResultsTreeTest, WalkStopsAndSkips) {
  SampleTree t;
  std::string seen;
  t.tree.walk(kNoItem, [&](ItemId item, int) {
    seen += t.tree.text(item) + " ";
    if (item == t.a2) return WalkStep::SkipChildren;
    return item == t.a22 || item == t.b ? WalkStep::Stop : WalkStep::Descend;
  });
  EXPECT_EQ(seen, "Root a a1 a2 b ");
}

// A 200000-deep chain, as the test name says, is walked without recursion. Depth counts from Root
// at 0, so the leaf is at depth 200000. Checking that leaf must also carry the summary up through
// every ancestor to the top-level item.
TEST(ResultsTreeTest, DeepChainWalksWithoutRecursion) {
  ResultsTree tree;
  ItemId item = tree.insert(kNoItem, "Root", ItemKind::Root);
  for (int i = 0; i < 200000; ++i) item = tree.insert(item, "d", ItemKind::Folder);
  tree.setChecked(item, true);
  int deepest = 0;
  tree.walk(kNoItem, [&](ItemId, int depth) {
    deepest = depth;
    return WalkStep::Descend;
  });
  EXPECT_EQ(deepest, 200000);
  EXPECT_EQ(tree.checkState(tree.firstTopLevel()), CheckState::Checked);
}

// Marking a2's node deleted adds " [deleted]" to its line in treeText, and each depth indents two
// more spaces. findByPath splits on '/', and a trailing slash leaves an empty last name that
// matches nothing.
TEST(ResultsTreeTest, PathsAndTextPrint) {
  SampleTree t;
  t.nodes[2].deleted = true;
  EXPECT_EQ(t.tree.findByPath("Root/a/a2/a22"), t.a22);
  EXPECT_EQ(t.tree.findByPath("Root"), t.root);
  EXPECT_EQ(t.tree.findByPath("Root/a/zz"), kNoItem);
  EXPECT_EQ(t.tree.findByPath("Root/a/"), kNoItem);
  EXPECT_EQ(t.tree.pathTexts(t.a21), (std::vector<std::string>{"Root", "a", "a2", "a21"}));
  EXPECT_EQ(treeText(t.tree), "Root\n  a\n    a1\n    a2 [deleted]\n      a21\n      a22\n  b\n");
}

}  // namespace
}  // namespace quendrix::fsrecovery
