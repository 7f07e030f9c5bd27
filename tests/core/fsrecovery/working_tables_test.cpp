/*
 * Tests the row tables used while rebuilding folders. PendingFolderRow renders twelve text cells,
 * PendingFolderTable sorts numerically and stably and looks up selves in self order, RootDirTable
 * hands out rows by self, and FileListRow renders nine cells and is classed by its type text.
 * Numbers appear as decimal text, and cells whose fields were never filled stay empty.
 */
#include <gtest/gtest.h>

#include "fsrecovery/file_list_row.hpp"
#include "fsrecovery/miscellaneous_folder.hpp"
#include "fsrecovery/pending_folder_table.hpp"
#include "fsrecovery/root_dir_table.hpp"

namespace quendrix::fsrecovery {
namespace {

using Cells12 = std::array<std::string, 12>;

TEST(PendingFolderTableTest, CellsHoldDecimalTextsAndEmptyUnfilledCells) {
  // Date and time print in decimal: 0x5A21 is 23073 and 0x6C40 is 27712.
  const PendingFolderRow fat{.name = "DIR4",
                             .sector = 8196,
                             .self = 70,
                             .parent = 3,
                             .date = 0x5A21,
                             .time = 0x6C40,
                             .size = 0,
                             .attr = 16,
                             .sysId = 0};
  // Cell nine is always "FOLDER", and cell ten is the deleted flag as "0" or "1".
  EXPECT_EQ(fat.cells(), (Cells12{"DIR4", "8196", "70", "3", "23073", "27712", "0", "16", "0",
                                  "FOLDER", "0", ""}));
  // Fields left unset give empty cells, unlike fields set to zero such as size and sysId above,
  // which print "0".
  const PendingFolderRow ntfs{.name = "Users", .self = 41, .parent = 5, .deleted = true};
  EXPECT_EQ(ntfs.cells(), (Cells12{"Users", "", "41", "5", "", "", "", "", "", "FOLDER", "1", ""}));
  // The time cell is the packed DOS time 13 << 11 | 5 << 5 | 59 / 2 = 26813.
  EXPECT_EQ(miscellaneousPendingRow({2026, 12, 12, 13, 5, 59}).cells(),
            (Cells12{"QVX_Miscellaneous", "", "268435455", "0", "0", "26813", "0", "16", "",
                     "FOLDER", "0", ""}));
}

TEST(PendingFolderTableTest, SortsAreNumericAndStable) {
  PendingFolderTable table;
  for (const auto& [name, self, parent] : std::vector<std::tuple<const char*, int, int>>{
           {"a", 30, 100}, {"b", 9, 20}, {"c", 200, 100}, {"d", 1, 3}}) {
    table.append({.name = name,
                  .self = static_cast<std::uint32_t>(self),
                  .parent = static_cast<std::uint32_t>(parent)});
  }
  const auto names = [&] {
    std::string out;
    for (const auto& row : table.rows()) out += row.name;
    return out;
  };
  table.sortOnParent();  // as text "100" < "20" < "3"; as numbers the other way
  // By parent: d(3), b(20), then a and c (both 100) in their append order, since the sort is
  // stable.
  EXPECT_EQ(names(), "dbac");
  // By self: d(1), b(9), a(30), c(200). containsSelfSorted is called only after this sort, as its
  // name asks.
  table.sortOnSelf();
  EXPECT_EQ(names(), "dbac");
  EXPECT_TRUE(table.containsSelfSorted(200));
  EXPECT_FALSE(table.containsSelfSorted(31));
}

// takeBySelf removes and returns the first row with that self and leaves the rest in order; once
// no row matches it returns nothing, both for an exhausted self and for one never added.
TEST(RootDirTableTest, TakesTheFirstRowWithASelfAndKeepsOrder) {
  RootDirTable table;
  table.append({.self = 5, .name = "one", .date = 0x5A21, .time = 2, .sector = 600});
  table.append({.self = 6, .name = "two"});
  table.append({.self = 5, .name = "three"});
  EXPECT_EQ(table.rows()[0].cells(),
            (std::array<std::string, 7>{"5", "one", "", "", "23073", "2", "600"}));
  EXPECT_EQ(table.takeBySelf(5)->name, "one");
  EXPECT_EQ(table.takeBySelf(5)->name, "three");
  EXPECT_FALSE(table.takeBySelf(5));
  EXPECT_FALSE(table.takeBySelf(7));
  ASSERT_EQ(table.size(), 1u);
  EXPECT_EQ(table.rows()[0].name, "two");
}

TEST(FileListRowTest, CellsAndKinds) {
  const FileListRow file{.name = "IMG_0001.JPG",
                         .type = "Image File",
                         .size = 3145728,
                         .date = "07-MAR-2011",
                         .time = "10:20:30",
                         .selfCluster = 1234,
                         .parentCluster = 7,
                         .sfn = "IMG_0001.JPG"};
  EXPECT_EQ(file.cells(),
            (std::array<std::string, 9>{"IMG_0001.JPG", "Image File", "3145728", "07-MAR-2011",
                                        "10:20:30", "1234", "7", "", "IMG_0001.JPG"}));
  // Size defaults to zero and prints "0"; cell seven is the tree item, empty when unset and "42"
  // here.
  const FileListRow folder{
      .name = "DCIM", .type = "FOLDER", .selfCluster = 3, .parentCluster = 0, .treeItem = 42};
  EXPECT_EQ(folder.cells()[2], "0");
  EXPECT_EQ(folder.cells()[7], "42");

  struct Case {
    const char* type;
    RowKind kind;
  };
  // Only "FOLDER" and "Folder" count as folders, so "folder" is Other. The file spellings shown
  // count whatever their case, while the plural "Files" and an empty type are Other.
  const Case cases[] = {{"FOLDER", RowKind::Folder},  {"Folder", RowKind::Folder},
                        {"folder", RowKind::Other},   {"Image File", RowKind::File},
                        {"Text file", RowKind::File}, {"FILE", RowKind::File},
                        {"Files", RowKind::Other},    {"", RowKind::Other}};
  for (const auto& c : cases) {
    EXPECT_EQ(rowKind({.type = c.type}), c.kind) << c.type;
  }
}

}  // namespace
}  // namespace quendrix::fsrecovery
