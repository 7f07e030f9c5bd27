/*
 * Tests how RecoveredItemModel turns added folders into tree items and FolderNode records. It
 * covers lazy creation of the expanded root, when a parent gets expanded, refusal or reuse under
 * the name and cluster-index checks, numbering of clashing sibling names on add and rename, and
 * clear(). The folder helper fills only the parent item, name and self reference, leaving every
 * other field at its default. Most checks read the tree back through treeText, which lists each
 * item indented under its parent.
 */
#include "fsrecovery/recovered_item_model.hpp"

#include <gtest/gtest.h>

#include "fsrecovery/special_folders.hpp"
#include "fsrecovery/tree_text.hpp"

namespace quendrix::fsrecovery {
namespace {

FolderToAdd folder(std::string name, std::uint32_t self, ItemId parent = kNoItem) {
  return {.parentItem = parent, .name = std::move(name), .self = self};
}

TEST(AddFolderTest, RootIsCreatedOnceAndExpanded) {
  RecoveredItemModel model;
  // No root exists until the first folder is added.
  EXPECT_EQ(model.root(), kNoItem);
  const ItemId a = model.addFolder(folder("a", 10));
  const ItemId root = model.root();
  ASSERT_NE(root, kNoItem);
  EXPECT_EQ(model.tree().kind(root), ItemKind::Root);
  EXPECT_TRUE(model.tree().expanded(root));
  EXPECT_EQ(model.tree().parent(a), root);
  model.addFolder(folder("b", 11));
  EXPECT_EQ(model.ensureRoot(), root);
  // There is only one top-level item, so ensureRoot reuses the root instead of adding another.
  EXPECT_EQ(model.tree().children(kNoItem).size(), 1u);
  EXPECT_EQ(treeText(model.tree()), "Root\n  a\n  b\n");
}

TEST(AddFolderTest, NodeCarriesTheFolder) {
  RecoveredItemModel model;
  const ItemId item = model.addFolder({.name = "d",
                                       .self = 7,
                                       .date = 0x3E21,
                                       .time = 0x6000,
                                       .parent = 3,
                                       .deleted = true,
                                       .cluster0Sector = 99});
  const FolderNode* node = model.tree().node(item);
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node, model.findNode(7));
  EXPECT_EQ(node->treeItem, item);
  EXPECT_EQ(node->parent, 3u);
  EXPECT_EQ(node->date, 0x3E21u);
  EXPECT_EQ(node->time, 0x6000u);
  EXPECT_TRUE(node->deleted);
  EXPECT_FALSE(node->childrenRead);
  EXPECT_EQ(node->cluster0Sector, 99u);
  // lastAdded records both the tree item and the self reference of the latest addition.
  EXPECT_EQ(model.lastAdded().item, item);
  EXPECT_EQ(model.lastAdded().self, 7u);
  EXPECT_EQ(model.tree().checkState(item), CheckState::Unchecked);
}

TEST(AddFolderTest, ParentIsExpandedWhenTreeHoldsTwoItems) {
  RecoveredItemModel model;
  const ItemId a = model.addFolder(folder("a", 10));
  model.addFolder(folder("a1", 20, a));
  EXPECT_FALSE(model.tree().expanded(a));  // the tree held three items by then

  RecoveredItemModel loaded;
  const ItemId root = loaded.tree().insert(kNoItem, "Root", ItemKind::Root);
  EXPECT_FALSE(loaded.tree().expanded(root));
  // The root plus the new folder make two items, so this time the parent is expanded.
  loaded.addFolder(folder("a", 10, root));
  EXPECT_TRUE(loaded.tree().expanded(root));
}

TEST(AddFolderTest, MiscellaneousImpostorIsRefusedWhileNamesAreChecked) {
  RecoveredItemModel model;
  // While name checks are on, the reserved name is refused for any self other than
  // kMiscellaneousSelf, and the refusal adds no node.
  EXPECT_EQ(model.addFolder(folder("QVX_Miscellaneous", 5)), kNoItem);
  EXPECT_EQ(model.nodes().size(), 0u);
  EXPECT_NE(model.addFolder(folder("QVX_Miscellaneous", kMiscellaneousSelf)), kNoItem);
  model.setDuplicateNameCheck(false);
  EXPECT_NE(model.addFolder(folder("QVX_Miscellaneous", 5)), kNoItem);
}

TEST(AddFolderTest, SameSelfReferenceReturnsTheShownItemUnlessCheckIsOff) {
  RecoveredItemModel model;
  const ItemId a = model.addFolder(folder("a", 10));
  // A repeated self returns the item already shown under its first name, and the cluster index
  // maps self 10 to that item.
  EXPECT_EQ(model.addFolder(folder("other", 10)), a);
  EXPECT_EQ(model.nodes().size(), 1u);
  ASSERT_EQ(model.clusterIndex().size(), 1u);
  EXPECT_EQ(model.clusterIndex().rows()[0].cells(),
            (std::array<std::string, 2>{"10", std::to_string(a)}));
  EXPECT_EQ(model.lastAdded().item, a);

  // With the index check off a second node is made, but the index keeps its single row.
  model.setClusterIndexCheck(false);
  const ItemId again = model.addFolder(folder("again", 10));
  EXPECT_NE(again, a);
  EXPECT_EQ(model.nodes().size(), 2u);
  EXPECT_EQ(model.clusterIndex().size(), 1u);
  EXPECT_EQ(model.findNode(10)->treeItem, a);  // the first node in creation order
}

TEST(AddFolderTest, SiblingNameClashesAreNumbered) {
  struct Case {
    std::vector<std::string> names;
    bool checkNames;
    const char* tree;
  };
  // A clash takes the lowest free " (n)", counting names already taken by hand: in the third case
  // "a (1)" forces "a (2)". Comparison is case-sensitive, and with the check off names repeat.
  const Case cases[] = {
      {{"a", "a", "a"}, true, "Root\n  a\n  a (1)\n  a (2)\n"},
      {{"a", "a (1)", "a"}, true, "Root\n  a\n  a (1)\n  a (2)\n"},
      {{"a (1)", "a", "a"}, true, "Root\n  a (1)\n  a\n  a (2)\n"},
      {{"a", "A"}, true, "Root\n  a\n  A\n"},
      {{"a", "a"}, false, "Root\n  a\n  a\n"},
  };
  for (const auto& c : cases) {
    RecoveredItemModel model;
    model.setDuplicateNameCheck(c.checkNames);
    std::uint32_t self = 100;
    for (const auto& name : c.names) model.addFolder(folder(name, self++));
    EXPECT_EQ(treeText(model.tree()), c.tree);
  }
}

TEST(AddFolderTest, SameNameUnderDifferentParentsIsNoClash) {
  RecoveredItemModel model;
  const ItemId a = model.addFolder(folder("a", 1));
  const ItemId b = model.addFolder(folder("b", 2));
  model.addFolder(folder("x", 3, a));
  const ItemId x = model.addFolder(folder("x", 4, b));
  // x under b is compared only with its own siblings, so both the tree text and the node name stay
  // plain.
  EXPECT_EQ(model.tree().text(x), "x");
  EXPECT_EQ(model.tree().node(x)->name, "x");
}

TEST(RenameFolderTest, FollowsTheClashRuleAndUpdatesTheNode) {
  RecoveredItemModel model;
  model.addFolder(folder("photos", 1));
  const ItemId lost = model.addFolder(folder("DIR3", 2));
  model.renameFolder(lost, "photos");
  EXPECT_EQ(model.tree().text(lost), "photos (1)");
  EXPECT_EQ(model.tree().node(lost)->name, "photos (1)");
  model.renameFolder(lost, "photos (1)");  // its own name is no clash
  EXPECT_EQ(model.tree().text(lost), "photos (1)");
  model.setFolderDeleted(lost, true);
  EXPECT_TRUE(model.tree().node(lost)->deleted);
}

TEST(RenameFolderTest, FreedNumberIsTakenAgain) {
  RecoveredItemModel model;
  model.addFolder(folder("a", 1));
  const ItemId a1 = model.addFolder(folder("a", 2));
  model.addFolder(folder("a", 3));
  model.renameFolder(a1, "x");
  // Once a (1) is renamed away, the next a takes the freed (1), and the one after that skips to
  // (3) because (2) is still taken.
  EXPECT_EQ(model.tree().text(model.addFolder(folder("a", 4))), "a (1)");
  EXPECT_EQ(model.tree().text(model.addFolder(folder("a", 5))), "a (3)");
}

TEST(ClearTest, EmptiesTreeNodesAndTables) {
  RecoveredItemModel model;
  model.addFolder(folder("a", 1));
  model.pending().append({.name = "p", .self = 5, .parent = 6});
  model.rootDir().append({.self = 9, .name = "r"});
  model.clear();
  EXPECT_TRUE(model.tree().empty());
  EXPECT_TRUE(model.nodes().empty());
  EXPECT_TRUE(model.pending().empty());
  EXPECT_TRUE(model.rootDir().empty());
  EXPECT_EQ(model.clusterIndex().size(), 0u);
  EXPECT_EQ(model.findNode(1), nullptr);
  EXPECT_EQ(model.lastAdded().item, kNoItem);
  // Self 1 is accepted again, so the cleared cluster index no longer reports it as shown.
  EXPECT_NE(model.addFolder(folder("a", 1)), kNoItem);
}

}  // namespace
}  // namespace quendrix::fsrecovery
