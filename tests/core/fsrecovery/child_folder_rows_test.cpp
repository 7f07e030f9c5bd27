/*
 * Checks the rows childFolderRows builds for the subfolders of one tree item. It covers the nine
 * cells of each row, FAT date and time decoding, NTFS timestamps, and that a repeated child is
 * listed once.
 */
#include "fsrecovery/child_folder_rows.hpp"

#include <gtest/gtest.h>

#include "fsrecovery/miscellaneous_folder.hpp"
#include "fsrecovery/recovered_item_model.hpp"
#include "support/fixed_clock.hpp"

namespace quendrix::fsrecovery {
namespace {

// kToday differs from the scan start, so a row showing the clock's time instead of the folder's
// own time would fail.
const test::FixedClock kToday({2026, 12, 5, 16, 0, 0});

TEST(ChildFolderRowsTest, FatFoldersWithMiscellaneousShowingToday) {
  RecoveredItemModel model;
  const LocalDateTime scanStart{2026, 12, 5, 10, 20, 44};
  model.addFolder(miscellaneousFolder(scanStart));
  const ItemId dcim = model.addFolder({.name = "DCIM",
                                       .self = 3,
                                       .date = 0x3E67,
                                       .time = (10 << 11) | (20 << 5) | 15,
                                       .deleted = true});
  const auto rows = childFolderRows(model.tree(), model.root(), FolderTimes::Fat, kToday);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].cells(), (std::array<std::string, 9>{
                                 "QVX_Miscellaneous", "FOLDER", "0", "05-Dec-2026", "10:20:44",
                                 "268435455", "0", std::to_string(model.root() + 1), ""}));
  EXPECT_EQ(rows[1].cells(),
            (std::array<std::string, 9>{"DCIM", "FOLDER", "0", "07-MAR-2011", "10:20:30", "3", "0",
                                        std::to_string(dcim), ""}));
  EXPECT_TRUE(rows[1].deleted);
}

TEST(ChildFolderRowsTest, NtfsTimesAndRepeatedChildrenListedOnce) {
  RecoveredItemModel model;
  // With both checks off, three children named "me" can be added; the two with cluster 41 give one
  // row and the one with 42 gives another.
  model.setDuplicateNameCheck(false);
  model.setClusterIndexCheck(false);
  const ItemId users = model.addFolder({.name = "Users", .self = 40, .parent = 5});
  model.addFolder(
      {.parentItem = users, .name = "me", .self = 41, .date = 129465672300000000ull, .parent = 40});
  model.addFolder({.parentItem = users, .name = "me", .self = 41, .parent = 40});
  model.addFolder({.parentItem = users, .name = "me", .self = 42, .parent = 40});
  const auto rows = childFolderRows(model.tree(), users, FolderTimes::Ntfs, kToday);
  ASSERT_EQ(rows.size(), 2u);
  // The row keeps the timestamp of the first "me" added, and its 64-bit NTFS date shows as
  // 06-APR-2011 12:40:30.
  EXPECT_EQ(rows[0].date, "06-APR-2011");
  EXPECT_EQ(rows[0].time, "12:40:30");
  EXPECT_EQ(rows[1].selfCluster, 42u);
  EXPECT_EQ(rows[1].parentCluster, 40u);
}

}  // namespace
}  // namespace quendrix::fsrecovery
