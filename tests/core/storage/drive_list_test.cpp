/*
 * Tests how DriveList builds its published tree from fake disk, volume and partition sources. The
 * fixture wires the fakes into the list. Each test then sets the mode and the logical-drives
 * switch, calls refresh and reads the tree back through snapshot(). FakePartitions hands entries
 * over through the Add callback and can throw partway through, so a test can check that a fault
 * goes to the reporter while the listing goes on. Other tests cover which disks are left out, the
 * once-only logical listing, the building flag and a machine with no drives.
 */
#include "storage/drive_list.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "support/fake_platform.hpp"
#include "support/reporters.hpp"

namespace quendrix::storage {
namespace {

using test::FakeDisks;
using test::FakeVolumes;

// Shorthand for test::fakeDisk, so the fixture's disk lists read as number, media type and size in
// bytes.
DiskFacts disk(std::uint32_t number, MediaType media, std::uint64_t sizeBytes) {
  return test::fakeDisk(number, media, sizeBytes);
}

// Two partitions under disk 0, none elsewhere; a fault after the first when asked to.
class FakePartitions final : public PartitionLister {
 public:
  // When set, the listing throws after the first add, so the first partition has already been
  // handed over when the fault comes.
  bool failAfterFirst = false;
  void listPartitions(const DiskRecord& d, const Add& add) override {
    // Only the disk whose number text is "0" gets partitions, so disks 1 and 3 stay without
    // children.
    if (d.numberText != "0") return;
    add({"Partition - 1 ( FAT32 )", "FAT32", 1, 2048, 4096});
    if (failAfterFirst) throw std::runtime_error("unreadable extended boot record");
    add({"Partition - 2 ( NTFS )", "NTFS", 2, 4096, 8192});
  }
};

// Collects the text of each direct child in order, so a whole level of the tree can be compared
// with one vector.
std::vector<std::string> texts(const DriveTreeItem& item) {
  std::vector<std::string> out;
  for (const auto& c : item.children) out.push_back(c.text);
  return out;
}

class DriveListTest : public ::testing::Test {
 protected:
  // disks_, volumes_ and partitions_ are declared before list_, so they exist when list_ takes
  // them. Their facts are filled in the body, after list_ is built, and the refresh that each test
  // makes reads them.
  DriveListTest() : list_(disks_, volumes_, partitions_) {
    // Sizes are multiples of 2^30. For example, 64ull << 30 shows as "64.00 GB", and divided by
    // 512 it gives the 134217728 sectors in the device list.
    disks_.facts = {disk(0, MediaType::Fixed, 64ull << 30),
                    disk(1, MediaType::Removable, 8ull << 30),
                    disk(3, MediaType::Removable, 2ull << 30)};
    VolumeFacts v;
    v.rootPath = "/media/me/CARD";
    v.devicePath = "/dev/disk1p1";
    v.fileSystem = "FAT32";
    v.label = "CARD";
    // The first value gives the 8.00 GB in the logical drive's text and the 16777216 sectors (8
    // GiB / 512) in the volume list.
    v.space = VolumeSpace{8ull << 30, 1ull << 30};
    volumes_.facts = {v};
  }
  // The tree as last published.
  DriveSnapshot tree() const { return list_.snapshot(); }
  FakeDisks disks_;
  FakeVolumes volumes_;
  // Collects fault reports only after a test hands it to list_ through setReporter.
  test::RecordingReporter reporter_;
  FakePartitions partitions_;
  DriveList list_;
};

// A full fill in Photo mode with logical drives shown. It checks the root, the sorted physical
// branch, disk 0's partitions, the device list, the one volume and lookup by disk number.
TEST_F(DriveListTest, TreeOfDisksPartitionsAndVolumes) {
  list_.setMode(SearchMode::Photo);
  list_.setShowLogicalDrives(true);
  list_.refresh(RefreshReason::FirstFill);
  const DriveTreeItem& root = tree()->root;
  EXPECT_EQ(root.text, "My Computer");
  EXPECT_EQ(texts(root), (std::vector<std::string>{"Physical Drives", "Logical Drives"}));
  // Sorted by their text, as the tree shows them.
  EXPECT_EQ(texts(tree()->physicalDrives()),
            (std::vector<std::string>{"Fixed hard disk media (Disk0 - 64.00 GB)",
                                      "Removable Media (Disk1 - 8.00 GB)",
                                      "Removable Media (Disk3 - 2.00 GB)"}));
  // children[0] is disk 0 because the branch is sorted by text and "Fixed..." sorts before
  // "Removable...".
  const DriveTreeItem& disk0 = tree()->physicalDrives().children[0];
  EXPECT_EQ(texts(disk0),
            (std::vector<std::string>{"Partition - 1 ( FAT32 )", "Partition - 2 ( NTFS )"}));
  // The partition data travels with the item. The fourth value that FakePartitions passed for
  // partition 2 comes back as its start sector.
  ASSERT_TRUE(disk0.children[1].partition);
  EXPECT_EQ(disk0.children[1].partition->startSector, 4096u);
  // The device list keeps the listing order.
  EXPECT_EQ(tree()->deviceList,
            (std::vector<std::string>{"Model0 SATA Device||64.00 GB||134217728||0",
                                      "Model1 SATA Device||8.00 GB||16777216||1",
                                      "Model3 SATA Device||2.00 GB||4194304||3"}));
  // The logical branch exists only because setShowLogicalDrives(true) came before the refresh.
  ASSERT_NE(tree()->logicalDrives(), nullptr);
  EXPECT_EQ(texts(*tree()->logicalDrives()),
            (std::vector<std::string>{"/media/me/CARD (8.00 GB - CARD - FAT32)"}));
  EXPECT_EQ(tree()->volumeList, (std::vector<std::string>{"/dev/disk1p1|16777216"}));
  // The volume's record carries the display name of the mode that was set before the refresh.
  EXPECT_EQ(tree()->logicalDrives()->children[0].record->modeName, "Photo Search");
  // disk(n) looks a disk up by its number: 3 is found, and 2, which was never listed, gives null.
  ASSERT_NE(tree()->disk(3), nullptr);
  EXPECT_EQ(tree()->disk(3)->systemName, "studio");
  EXPECT_EQ(tree()->disk(2), nullptr);
  EXPECT_TRUE(tree()->holdsDrives());
  EXPECT_FALSE(list_.building());
}

// Disk 2 without geometry and disk 25 are dropped, while disk 24 stays. The numbers are sorted as
// strings, so "24" falls between "1" and "3".
TEST_F(DriveListTest, DisksPastNumber24AndDisksWithoutGeometryAreLeftOut) {
  DiskFacts noMedia = disk(2, MediaType::Removable, 0);
  // Resetting geometry makes this a disk without geometry, which the listing leaves out.
  noMedia.geometry.reset();
  disks_.facts.push_back(noMedia);
  disks_.facts.push_back(disk(24, MediaType::Fixed, 1ull << 30));
  disks_.facts.push_back(disk(25, MediaType::Fixed, 1ull << 30));
  list_.refresh(RefreshReason::FirstFill);
  std::vector<std::string> numbers;
  for (const auto& item : tree()->physicalDrives().children)
    numbers.push_back(item.record->numberText);
  std::sort(numbers.begin(), numbers.end());
  EXPECT_EQ(numbers, (std::vector<std::string>{"0", "1", "24", "3"}));
}

// listLogicalDrives fills the logical branch once and then adds nothing until clearListedFlag is
// called. After that, a call with a path leaves out the volume whose root path equals it.
TEST_F(DriveListTest, LogicalDrivesListOnceUntilTheFlagIsCleared) {
  list_.setShowLogicalDrives(true);
  list_.refresh(RefreshReason::FirstFill);
  EXPECT_TRUE(list_.listedFlag());
  VolumeFacts second = volumes_.facts[0];
  second.rootPath = "/media/me/USB";
  volumes_.facts.push_back(second);
  // The listed flag is still set, so the new USB volume is not picked up.
  list_.listLogicalDrives();
  EXPECT_EQ(tree()->logicalDrives()->children.size(), 1u);  // the second call adds nothing
  list_.clearListedFlag();
  list_.listLogicalDrives("/media/me/CARD");  // the filter skips its own root path
  EXPECT_EQ(texts(*tree()->logicalDrives()),
            (std::vector<std::string>{"/media/me/USB (8.00 GB - CARD - FAT32)"}));
}

// The branch is absent after a fill without the check box. A refresh adds it once the box is
// ticked and the flag is cleared. Unticking removes it at once, with no further refresh.
TEST_F(DriveListTest, LogicalBranchComesAndGoesWithTheCheckBox) {
  list_.refresh(RefreshReason::FirstFill);
  EXPECT_EQ(tree()->logicalDrives(), nullptr);
  list_.setShowLogicalDrives(true);
  // Cleared so that the ticked refresh lists the volumes instead of finding them already listed.
  list_.clearListedFlag();
  list_.refresh(RefreshReason::LogicalDrivesTicked);
  ASSERT_NE(tree()->logicalDrives(), nullptr);
  EXPECT_EQ(tree()->logicalDrives()->children.size(), 1u);
  list_.setShowLogicalDrives(false);
  EXPECT_EQ(tree()->logicalDrives(), nullptr);
  EXPECT_EQ(texts(tree()->root), (std::vector<std::string>{"Physical Drives"}));
}

TEST_F(DriveListTest, BuildingFlagIsRaisedWhileListing) {
  bool seen = false;
  // duringListing runs inside the disk fake during refresh, so it samples building() in the middle
  // of the listing.
  disks_.duringListing = [&] { seen = list_.building(); };
  list_.refresh(RefreshReason::FirstFill);
  EXPECT_TRUE(seen);
  EXPECT_FALSE(list_.building());
}

// Deep mode gives the mode label "D". First the partition fake throws on disk 0: one report is
// made, disk 0 keeps its first partition and all three disks stay listed. Then the disk fake
// throws: one report with its own step code, an empty physical branch and a lowered building flag.
TEST_F(DriveListTest, FaultsAreReportedAndTheListingGoesOn) {
  list_.setReporter(&reporter_);
  list_.setMode(SearchMode::Deep);
  partitions_.failAfterFirst = true;
  list_.refresh(RefreshReason::FirstFill);
  ASSERT_EQ(reporter_.reports.size(), 1u);
  EXPECT_EQ(reporter_.reports[0].id.stepCode, "1H");
  EXPECT_EQ(reporter_.reports[0].id.moduleCode, "LD");
  EXPECT_EQ(reporter_.reports[0].id.modeLabel, "D");
  EXPECT_EQ(reporter_.reports[0].id.operationText, "Scanning for drive partition...");
  // The disk keeps the partition found before the fault; the other disks are listed.
  EXPECT_EQ(texts(tree()->physicalDrives().children[0]),
            (std::vector<std::string>{"Partition - 1 ( FAT32 )"}));
  EXPECT_EQ(tree()->physicalDrives().children.size(), 3u);

  // Cleared so the second count covers only the disk-listing fault. failAfterFirst stays set, but
  // the disk fault comes before any partition is listed.
  reporter_.reports.clear();
  disks_.duringListing = [] { throw std::runtime_error("sysfs went away"); };
  list_.refresh(RefreshReason::FirstFill);
  ASSERT_EQ(reporter_.reports.size(), 1u);
  EXPECT_EQ(reporter_.reports[0].id.stepCode, "1E_A");
  EXPECT_EQ(reporter_.reports[0].id.operationText, "List info of all connected disk");
  // The disks from the previous tree are not kept: a failed disk listing publishes an empty
  // branch.
  EXPECT_TRUE(tree()->physicalDrives().children.empty());
  EXPECT_FALSE(list_.building());
}

// With no disks and no volumes, holdsDrives is false even with logical drives switched on, and the
// device list is empty.
TEST_F(DriveListTest, NoDrivesAtAll) {
  disks_.facts.clear();
  volumes_.facts.clear();
  list_.setShowLogicalDrives(true);
  list_.refresh(RefreshReason::FirstFill);
  EXPECT_FALSE(tree()->holdsDrives());
  EXPECT_TRUE(tree()->deviceList.empty());
}

}  // namespace
}  // namespace quendrix::storage
