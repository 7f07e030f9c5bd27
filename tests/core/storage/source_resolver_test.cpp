/*
 * Tests how resolveSource turns a user's text, either a disk:N name or a path, into a numbered
 * source or into a refusal with a message. A fake platform lets one memory image back every opened
 * path. It also checks the geometry diskSourceOf gives a disk, and how sourceKindOf picks disk or
 * volume from sector zero unless the choice forces it. The last test checks the progress units of
 * the partition searches.
 */
#include "storage/source_resolver.hpp"

#include <gtest/gtest.h>

#include "deepsearch/search_progress_unit.hpp"
#include "storage/source_kind.hpp"
#include "support/fake_platform.hpp"
#include "support/patched_image.hpp"

namespace quendrix::storage {
namespace {

TEST(SourceResolverTest, NamesAndNumbers) {
  test::FakePlatform platform;
  platform.diskPaths = {"/dev/sda", "/dev/sdb"};
  // 5220 bytes are ten whole sectors plus 100 bytes, and every resolved source reports 10 total
  // sectors, so the partial tail is not counted.
  platform.memory.set(std::string(10 * 512 + 100, '\0'));
  // The two platform disks take numbers 0 and 1, the listed image file takes 2, and an unlisted
  // path gets the next free number, 3.
  const DevicePathTable disks = diskTable(platform, {"/images/a.img"});
  struct Case {
    std::string text;
    SourceRefusal refusal;
    std::string path = {};
    std::uint32_t number = 0;
  };
  const Case cases[] = {
      {"disk:1", SourceRefusal::None, "/dev/sdb", 1},
      {"disk:2", SourceRefusal::None, "/images/a.img", 2},  // image files follow the disks
      {"/dev/sda", SourceRefusal::None, "/dev/sda", 0},
      {"/images/a.img", SourceRefusal::None, "/images/a.img", 2},
      {"/images/b.img", SourceRefusal::None, "/images/b.img", 3},  // the next free number
      {"disk:3", SourceRefusal::NoSuchDisk},
      {"disk:26", SourceRefusal::InvalidName},
      {"disk:x", SourceRefusal::InvalidName},
      {"", SourceRefusal::InvalidName},
  };
  for (const Case& c : cases) {
    const auto r = resolveSource(c.text, disks, platform.opener());
    EXPECT_EQ(r.refusal, c.refusal) << c.text;
    if (c.refusal != SourceRefusal::None) {
      EXPECT_FALSE(r.source) << c.text;
      // Every refusal comes with a non-empty message and no source.
      EXPECT_FALSE(r.message.empty()) << c.text;
      continue;
    }
    ASSERT_TRUE(r.source) << c.text;
    EXPECT_EQ(r.source->path, c.path);
    EXPECT_EQ(r.source->diskNumber, c.number) << c.text;
    EXPECT_EQ(r.source->totalSectors, 10u);
  }
}

TEST(SourceResolverTest, AnUnreadableSourceSaysWhy) {
  test::FakePlatform platform;
  // The fake's open fails, and the expected message shows that this is reported as no_such_device.
  platform.memory.openHook = [] { return false; };
  const auto r = resolveSource("/dev/gone", diskTable(platform), platform.opener());
  EXPECT_EQ(r.refusal, SourceRefusal::Unreadable);
  EXPECT_EQ(r.message, "cannot open /dev/gone for reading: " +
                           std::make_error_code(std::errc::no_such_device).message());
}

TEST(SourceResolverTest, DiskSourceHasTheUsualGeometry) {
  const DiskSource disk = diskSourceOf({"/dev/sdb", 1, 16065 * 3});
  EXPECT_EQ(disk.devicePath, "/dev/sdb");
  EXPECT_EQ(disk.diskName(), "Disk1");
  // 255 heads times 63 sectors is 16065 sectors per cylinder, so 16065 * 3 sectors make 3
  // cylinders.
  EXPECT_EQ(disk.geometry, (DiskGeometry{3, 255, 63, 512}));
}

TEST(SourceKindTest, SectorZeroDecidesUnlessTheUserDoes) {
  test::PatchedImage disk(64 * 512);  // sector 0 without a boot sector
  test::PatchedImage volume(64 * 512);
  // A FAT32 boot sector at sector 0.
  volume.bytes(0, "\xEB\x58\x90MSDOS5.0").u8(11, 0).u8(12, 2).u8(13, 8).u8(14, 32).u8(16, 2);
  volume.u32(32, 64).u32(36, 1).bytes(82, "FAT32   ").signature(0);
  const auto fs = volumeFileSystemAt(volume, "v");
  EXPECT_EQ(fs, "FAT32");
  EXPECT_TRUE(volumeFileSystemAt(disk, "d").empty());
  struct Case {
    SourceKindChoice choice;
    test::PatchedImage* source;
    SourceKind kind;
  };
  for (const Case& c : {Case{SourceKindChoice::BySectorZero, &volume, SourceKind::Volume},
                        Case{SourceKindChoice::BySectorZero, &disk, SourceKind::Disk},
                        Case{SourceKindChoice::Disk, &volume, SourceKind::Disk},
                        Case{SourceKindChoice::Volume, &disk, SourceKind::Volume}}) {
    // An explicit Disk or Volume choice wins even when sector zero says the other.
    EXPECT_EQ(sourceKindOf(c.choice, *c.source, "x"), c.kind);
  }
}

TEST(SearchProgressUnitTest, CylindersForStandardSectorsOtherwise) {
  const DiskSource disk = diskSourceOf({"/dev/sdb", 1, 16065 * 3});
  // Standard mode advances progress one cylinder at a time, 16065 * 512 bytes, while Advanced mode
  // and the drive search go one sector at a time.
  EXPECT_EQ(
      deepsearch::diskSearchProgressUnitBytes(deepsearch::PartitionSearchMode::Standard, disk),
      16065u * 512);
  EXPECT_EQ(
      deepsearch::diskSearchProgressUnitBytes(deepsearch::PartitionSearchMode::Advanced, disk),
      512u);
  EXPECT_EQ(deepsearch::driveSearchProgressUnitBytes(), 512u);
}

}  // namespace
}  // namespace quendrix::storage
