/*
 * Tests the volume-label readers: fatBootLabel on synthetic 512-byte FAT boot sectors, and
 * readVolumeLabel on the partitions of a real MBR image, some of them damaged in place. bootSector
 * zero-fills a sector, writes one marker byte at the offset the FAT16 or FAT32 layout checks, and
 * copies the label bytes at the label offset. Each real-volume case patches its own copy of the
 * image before opening the volume, so damage never carries into the next case.
 */
#include "fsrecovery/volume_label.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "storage/volume.hpp"
#include "support/patched_image.hpp"
#include "support/require_fixture.hpp"
#include "support/test_paths.hpp"

namespace quendrix::fsrecovery {
namespace {

std::vector<std::byte> bootSector(std::size_t signatureAt, std::size_t labelAt,
                                  const std::string& label) {
  std::vector<std::byte> sector(512);
  // The case named "no extended signature" moves this byte two places early, so the reader finds
  // zero where it looks and reports no label.
  sector[signatureAt] = std::byte{0x29};
  // Callers pad labels to eleven characters; the expected results show trailing blanks trimmed,
  // e.g. "CARD       " gives "CARD".
  for (std::size_t i = 0; i < label.size(); ++i) sector[labelAt + i] = std::byte(label[i]);
  return sector;
}

TEST(VolumeLabelTest, FatBootSectorLabels) {
  struct Case {
    const char* what;
    std::vector<std::byte> sector;
    bool fat32;
    const char* label;
  } cases[] = {
      {"FAT16", bootSector(0x26, 0x2B, "CARD       "), false, "CARD"},
      {"FAT32", bootSector(0x42, 0x47, "MY PHOTOS  "), true, "MY PHOTOS"},
      {"no name", bootSector(0x42, 0x47, "NO NAME    "), true, ""},
      {"no extended signature", bootSector(0x40, 0x47, "CARD       "), true, ""},
      {"control bytes",
       bootSector(0x26, 0x2B,
                  "A\x01"
                  "B        "),
       false, "A?B"},
      {"short sector", std::vector<std::byte>(0x40), true, ""},
  };
  // Further cases: "NO NAME" counts as no label; the control byte 0x01 comes back as '?'; a
  // 0x40-byte sector yields "" rather than a read past its end.
  for (const auto& c : cases) EXPECT_EQ(fatBootLabel(c.sector, c.fat32), c.label) << c.what;
}

// mkfs.fat -n and mkntfs -L gave the fixture's partitions their labels; a damaged NTFS
// volume gives none.
TEST(VolumeLabelTest, LabelsOfRealVolumes) {
  const auto image = test::partitionFixture("mbr.img");
  QUENDRIX_REQUIRE_FIXTURE(image);
  // First sector of the NTFS partition; damage offsets are computed as kNtfs * 512 plus a
  // boot-sector offset.
  constexpr std::uint64_t kNtfs = 88064;
  struct Case {
    const char* what;
    std::uint64_t start, sectors;
    const char* type;
    std::function<void(test::PatchedImage&)> damage;
    const char* label;
  } cases[] = {
      {"FAT16", 2048, 16384, "FAT16", {}, "PART16"},
      {"FAT32", 18432, 69632, "FAT32", {}, "PART32"},
      {"NTFS", kNtfs, 16384, "NTFS", {}, "PARTNTFS"},
      {"NTFS as FAT16", kNtfs, 16384, "FAT16", {}, ""},
      {"MFT far away", kNtfs, 16384, "NTFS",
       [](test::PatchedImage& p) { p.u64(kNtfs * 512 + 0x30, ~0ull / 4); }, ""},
      {"MFT record size of 64 KiB", kNtfs, 16384, "NTFS",
       [](test::PatchedImage& p) { p.u8(kNtfs * 512 + 0x40, 0xF0); }, ""},
  };
  for (const auto& c : cases) {
    // A new PatchedImage per case, so only this case's damage applies.
    test::PatchedImage disk(image);
    if (c.damage) c.damage(disk);
    // The type string picks the reader. The "NTFS as FAT16" case shows that reading an NTFS volume
    // as FAT16 yields "".
    auto volume = storage::Volume::open(disk, "image", c.start, c.sectors);
    // ASSERT ends the test if the volume can't be opened, before *volume would be used.
    ASSERT_TRUE(volume);
    EXPECT_EQ(readVolumeLabel(*volume, c.type), c.label) << c.what;
  }
}

}  // namespace
}  // namespace quendrix::fsrecovery
