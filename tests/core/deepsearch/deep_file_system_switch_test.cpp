/*
 * Tests that DeepFileSystemSwitch keeps one VolumeParams object pointed at the found file system a
 * folder belongs to. The fixture holds two FAT rows over a zeroed 20000-sector memory volume:
 * FAT16 at sector 2048 with Cluster0Start 2200, and FAT32 at 8192 with 8400. The first row starts
 * as current. A folder is matched by its cluster0Sector against each row's Cluster0Start, a folder
 * that matches none falls back to the first row, and an NTFS result never switches.
 */
#include "deepsearch/deep_file_system_switch.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/memory_device.hpp"

namespace quendrix::deepsearch {
namespace {

// Only the start, sectors per cluster, Cluster0Start and type vary between rows; the FAT copies
// and the end sit at fixed offsets from the start.
FoundFileSystem fat(std::uint64_t start, std::uint32_t spc, std::uint64_t cluster0,
                    std::string type) {
  FoundFileSystem fs;
  fs.startSector = start;
  fs.spc = spc;
  fs.cluster0Start = cluster0;
  fs.firstFat = start + 32;
  fs.secondFat = start + 64;
  fs.endSector = start + 4096;
  fs.type = std::move(type);
  return fs;
}

class DeepSwitch : public ::testing::Test {
 protected:
  DeepSwitch()
      : volume(std::make_shared<test::MemoryDevice>(
                   std::make_shared<const std::string>(std::string(20000 * 512, '\0')), 20000 * 512,
                   nullptr),
               0, 20000) {
    found.append(fat(2048, 4, 2200, "FAT16"));
    found.append(fat(8192, 1, 8400, "FAT32"));
    // makeCurrent receives lastSector as an argument, so it must be set first.
    working.lastSector = 19999;
    makeCurrent(found.rows().front(), working.lastSector, working);
  }
  storage::Volume volume;
  FoundFileSystemTable found;
  fsrecovery::VolumeParams working;
};

fsrecovery::FolderNode folderOf(std::uint64_t cluster0) {
  fsrecovery::FolderNode node;
  node.cluster0Sector = cluster0;
  return node;
}

TEST_F(DeepSwitch, AFoldersFileSystemBecomesCurrentAndTheParamsReferenceFollows) {
  DeepFileSystemSwitch switcher(volume, found, working);
  // The reference is taken once and read after each switch, which shows that params() returns the
  // very object the switcher rewrites.
  const fsrecovery::VolumeParams& params = switcher.params();
  EXPECT_EQ(params.cluster0Start, 2200u);
  EXPECT_TRUE(switcher.canExtract());
  switcher.makeCurrent(folderOf(8400));
  EXPECT_EQ(params.cluster0Start, 8400u);
  EXPECT_EQ(params.fileSystemType, "FAT32");
  EXPECT_EQ(params.firstSector, 8192u);
  // "Root" and folders of no known file system: the first.
  switcher.makeCurrent(fsrecovery::FolderNode{});
  EXPECT_EQ(params.cluster0Start, 2200u);
  switcher.makeCurrent(folderOf(8400));
  // No row has Cluster0Start 12345, so the first row becomes current even though FAT32 was current
  // just before.
  switcher.makeCurrent(folderOf(12345));
  EXPECT_EQ(params.cluster0Start, 2200u);
}

TEST_F(DeepSwitch, EveryFileSystemInTurnThenTheFirstAgain) {
  DeepFileSystemSwitch switcher(volume, found, working);
  switcher.makeCurrent(folderOf(8400));
  std::vector<std::uint64_t> seen;
  // The callback sees each row current in table order, so it records 2200 and then 8400.
  switcher.forEachFileSystem([&] { seen.push_back(switcher.params().cluster0Start); });
  EXPECT_EQ(seen, (std::vector<std::uint64_t>{2200, 8400}));
  // After the loop the first row is current again, not the FAT32 row that was current before it.
  EXPECT_EQ(switcher.params().cluster0Start, 2200u);
}

TEST_F(DeepSwitch, NtfsResultsSwitchNothing) {
  fsrecovery::VolumeParams ntfs;
  ntfs.fileSystemType = "NTFS";
  ntfs.cluster0Start = 2048;
  ntfs.spc = 8;
  FoundFileSystemTable one;
  FoundFileSystem fs;
  fs.type = "NTFS";
  fs.startSector = fs.cluster0Start = 2048;
  one.append(fs);
  DeepFileSystemSwitch switcher(volume, one, ntfs);
  // The folder's 9999 matches no row, yet the NTFS params come through unchanged.
  switcher.makeCurrent(folderOf(9999));
  int runs = 0;
  switcher.forEachFileSystem([&] { ++runs; });
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(switcher.params(), ntfs);
  EXPECT_TRUE(switcher.canExtract());
}

}  // namespace
}  // namespace quendrix::deepsearch
