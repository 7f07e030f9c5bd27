/*
 * Tests the decoders of on-disk structures (FAT and NTFS boot sectors, the boot record, the GPT
 * header and entry, FAT short and long-name directory entries) and the CRC-32 they rely on. Each
 * decoder takes a byte span and gives an empty result when it is too short. Sectors are either
 * built by hand with put, which writes little-endian integers or raw text at offsets, or read from
 * a fixture image with sectorOf. The decoded fields and helper methods are then checked against
 * the values written.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "storage/boot_record.hpp"
#include "storage/crc32.hpp"
#include "storage/fat_boot_sector.hpp"
#include "storage/fat_directory_entry.hpp"
#include "storage/fat_long_name_entry.hpp"
#include "storage/gpt_entry.hpp"
#include "storage/gpt_header.hpp"
#include "storage/ntfs_boot_sector.hpp"
#include "support/require_fixture.hpp"
#include "support/test_paths.hpp"

namespace quendrix::storage {
namespace {

using Bytes = std::array<std::byte, 512>;

// Writes value little-endian in width bytes, low byte first. For example, 0xAA55 with width 2
// becomes 0x55, 0xAA.
void put(Bytes& b, std::size_t at, std::uint64_t value, int width) {
  for (int i = 0; i < width; ++i)
    b[at + i] = std::byte(static_cast<std::uint8_t>(value >> (8 * i)));
}
// Copies the characters byte by byte, with no terminator.
void put(Bytes& b, std::size_t at, std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i)
    b[at + i] = std::byte(static_cast<std::uint8_t>(text[i]));
}

// The first sector of a fixture image at a sector.
Bytes sectorOf(const std::filesystem::path& image, std::uint64_t sector) {
  // Zero-filled first, so if the file is short or missing, whatever was not read stays zero.
  Bytes out{};
  std::ifstream in(image, std::ios::binary);
  // The byte offset is sector * 512; sector 2048, for example, starts at 1048576.
  in.seekg(static_cast<std::streamoff>(sector * 512));
  in.read(reinterpret_cast<char*>(out.data()), 512);
  return out;
}

// Each decoder refuses one byte fewer than it needs (512, 16, 92, 128, 32 bytes). The others are
// shown to accept their full size, even when it is all zeros.
TEST(OnDiskStructures, EveryDecoderRefusesTooFewBytes) {
  const Bytes zeros{};
  const auto s = std::span<const std::byte>(zeros);
  EXPECT_FALSE(FatBootSector::decode(s.first(511)));
  EXPECT_FALSE(NtfsBootSector::decode(s.first(511)));
  EXPECT_FALSE(BootRecord::decode(s.first(511)));
  EXPECT_FALSE(BootRecordEntry::decode(s.first(15)));
  EXPECT_FALSE(GptHeader::decode(s.first(91)));
  EXPECT_FALSE(GptEntry::decode(s.first(127)));
  EXPECT_FALSE(FatDirectoryEntry::decode(s.first(31)));
  EXPECT_FALSE(FatLongNameEntry::decode(s.first(31)));
  EXPECT_TRUE(FatBootSector::decode(s) && NtfsBootSector::decode(s) && BootRecord::decode(s) &&
              GptHeader::decode(s) && GptEntry::decode(s.first(128)) &&
              FatDirectoryEntry::decode(s.first(32)) && FatLongNameEntry::decode(s.first(32)));
}

// mkfs.fat's boot sectors of mbr.img: FAT16 at 2048 (16384 sectors, the 16-bit count) and
// FAT32 at 18432 (69632 sectors, the 32-bit count).
TEST(OnDiskStructures, FatBootSectorsOfRealVolumes) {
  const auto image = test::partitionFixture("mbr.img");
  QUENDRIX_REQUIRE_FIXTURE(image);
  const auto fat16 = FatBootSector::decode(sectorOf(image, 2048));
  ASSERT_TRUE(fat16);
  // The type strings keep their space padding to eight characters.
  EXPECT_EQ(fat16->fat16Type(), "FAT16   ");
  EXPECT_EQ(fat16->bytesPerSector, 512);
  EXPECT_EQ(fat16->sectorsPerCluster, 1);
  EXPECT_EQ(fat16->fatCount, 2);
  EXPECT_EQ(fat16->rootEntryCount, 512);
  EXPECT_EQ(fat16->totalSectors16, 16384);
  // totalSectors() takes the 16-bit field because it is not zero.
  EXPECT_EQ(fat16->totalSectors(), 16384u);
  EXPECT_TRUE(fat16->hasBootSignature());
  const auto fat32 = FatBootSector::decode(sectorOf(image, 18432));
  ASSERT_TRUE(fat32);
  EXPECT_EQ(fat32->fat32Type(), "FAT32   ");
  EXPECT_EQ(fat32->totalSectors16, 0);
  // The 16-bit count is 0 here, so totalSectors() falls back to the 32-bit count.
  EXPECT_EQ(fat32->totalSectors(), 69632u);
  EXPECT_EQ(fat32->rootCluster, 2u);
  EXPECT_EQ(fat32->backupBootSector, 6);
  EXPECT_GT(fat32->sectorsPerFat32, 0u);
  const auto ntfs = NtfsBootSector::decode(sectorOf(image, 88064));
  ASSERT_TRUE(ntfs);
  EXPECT_EQ(ntfs->oem(), "NTFS    ");
  EXPECT_EQ(ntfs->totalSectors, 16383u);  // one less than its partition
  EXPECT_GT(ntfs->mftCluster, 0u);
}

struct CountCase {
  std::string name;
  std::uint16_t small;
  std::uint32_t large;
  std::uint32_t expected;
};

// Offset 0x13 holds the 16-bit count and 0x20 the 32-bit one. The small field wins whenever it is
// non-zero, and both zero gives 0. An all-zero sector still decodes, so the dereference needs no
// check.
TEST(OnDiskStructures, FatTotalSectorsTakeTheSmallFieldUnlessItIsZero) {
  const std::vector<CountCase> cases = {{"SmallOnly", 4000, 0, 4000},
                                        {"SmallWinsOverLarge", 4000, 99999, 4000},
                                        {"LargeWhenSmallIsZero", 0, 99999, 99999},
                                        {"BothZero", 0, 0, 0}};
  for (const auto& c : cases) {
    Bytes b{};
    put(b, 0x13, c.small, 2);
    put(b, 0x20, c.large, 4);
    EXPECT_EQ(FatBootSector::decode(b)->totalSectors(), c.expected) << c.name;
  }
}

TEST(OnDiskStructures, NtfsSectorCountKeepsAll64Bits) {
  Bytes b{};
  put(b, 3, "NTFS    ");
  // Both counts are 64-bit fields, and values past 2^32 show that nothing is truncated.
  put(b, 0x28, 0x1'0000'0005ull, 8);  // past 2^32: a volume of more than 2 TiB
  put(b, 0x30, 0xAB'0000'0004ull, 8);
  // Read as a signed byte, 0xF6 is -10, which clustersPerIndexRecord returns unchanged.
  put(b, 0x44, 0xF6, 1);
  const auto ntfs = NtfsBootSector::decode(b);
  ASSERT_TRUE(ntfs);
  EXPECT_EQ(ntfs->totalSectors, 0x1'0000'0005ull);
  EXPECT_EQ(ntfs->mftCluster, 0xAB'0000'0004ull);
  EXPECT_EQ(ntfs->clustersPerIndexRecord(), -10);
}

TEST(OnDiskStructures, BootRecordEntriesAndSignature) {
  Bytes b{};
  // Entry 2 starts at 446 + 16 * 2 = 478, with status at +0, type at +4, first sector at +8 and
  // count at +12.
  put(b, 446 + 16 * 2, 0x80, 1);
  put(b, 446 + 16 * 2 + 4, 0x0F, 1);
  put(b, 446 + 16 * 2 + 8, 0xFFFFFFF0u, 4);
  put(b, 446 + 16 * 2 + 12, 123, 4);
  // Without 0xAA55 at offset 510 the record still decodes, but its signature reads false.
  EXPECT_FALSE(BootRecord::decode(b)->signature);
  put(b, 510, 0xAA55, 2);
  const auto record = BootRecord::decode(b);
  ASSERT_TRUE(record && record->signature);
  // Entry 0 is all zeros, so empty() holds.
  EXPECT_TRUE(record->entries[0].empty());
  const auto& e = record->entries[2];
  EXPECT_EQ(e.status, 0x80);
  // The type byte 0x0F written at +4 is what makes isExtended true.
  EXPECT_TRUE(e.isExtended());
  EXPECT_EQ(e.firstSector, 0xFFFFFFF0u);
  EXPECT_EQ(e.sectorCount, 123u);
}

TEST(OnDiskStructures, Crc32OfTheCheckString) {
  const std::string check = "123456789";
  // 0xCBF43926 is the standard CRC-32 check value for "123456789"; an empty span gives 0.
  EXPECT_EQ(crc32(std::as_bytes(std::span(check))), 0xCBF43926u);
  EXPECT_EQ(crc32({}), 0u);
}

// A header made here: every field where it belongs, its CRC over 92 bytes.
TEST(OnDiskStructures, GptHeaderFieldsAndItsCrc) {
  // The fields sit at their offsets: revision at 8, header size 92 at 12, current LBA at 24,
  // backup LBA at 32, array LBA at 72, count at 80, entry size at 84 and array CRC at 88. The CRC
  // at 16 is computed last, over 92 bytes, while its own field is still zero.
  Bytes b{};
  put(b, 0, "EFI PART");
  put(b, 8, 0x00010000, 4);
  put(b, 12, 92, 4);
  put(b, 24, 1, 8);
  put(b, 32, 999, 8);
  put(b, 72, 2, 8);
  put(b, 80, 128, 4);
  put(b, 84, 128, 4);
  put(b, 88, 0x12345678, 4);
  put(b, 16, crc32(std::span<const std::byte>(b).first(92)), 4);
  auto h = GptHeader::decode(b);
  ASSERT_TRUE(h);
  EXPECT_TRUE(h->signature);
  EXPECT_TRUE(h->headerCrcMatches);
  EXPECT_EQ(h->backupLba, 999u);
  EXPECT_EQ(h->entriesLba, 2u);
  // entryArrayBytes() is count times entry size: 128 × 128 = 16384.
  EXPECT_EQ(h->entryArrayBytes(), 128u * 128u);
  EXPECT_EQ(h->entriesCrc32, 0x12345678u);
  b[60] = std::byte{1};  // inside the disk GUID
  EXPECT_FALSE(GptHeader::decode(b)->headerCrcMatches);
  b[60] = std::byte{0};
  put(b, 12, 600, 4);  // a header larger than its sector
  EXPECT_FALSE(GptHeader::decode(b)->headerCrcMatches);
  // A size below 92 also fails the match, as does one beyond the sector.
  put(b, 12, 91, 4);
  EXPECT_FALSE(GptHeader::decode(b)->headerCrcMatches);
  // One changed letter is enough to make signature read false.
  put(b, 0, "EFI PARS");
  EXPECT_FALSE(GptHeader::decode(b)->signature);
}

TEST(OnDiskStructures, GptEntryExtentAndTypes) {
  struct Case {
    std::uint64_t first, last;
    bool sane;
  };
  // first == last is sane, an inverted extent is not, and a last LBA of 2^64 - 1 is not either.
  // With a zero type GUID every case counts as unused.
  for (const auto& c : {Case{2048, 4095, true}, Case{2048, 2048, true}, Case{4096, 2048, false},
                        Case{2048, ~std::uint64_t{0}, false}}) {
    Bytes b{};
    put(b, 32, c.first, 8);
    put(b, 40, c.last, 8);
    const auto e = GptEntry::decode(std::span<const std::byte>(b).first(128));
    ASSERT_TRUE(e);
    EXPECT_EQ(e->hasSaneExtent(), c.sane) << c.first << ".." << c.last;
    EXPECT_TRUE(e->unused());
  }
  Bytes b{};
  // The Microsoft reserved type GUID at offset 0 makes the entry count as used. The name starts at
  // offset 56 as UTF-16 units.
  std::memcpy(b.data(), kMicrosoftReservedType.data(), 16);
  put(b, 56, 'B', 2);
  const auto e = GptEntry::decode(b);
  EXPECT_EQ(e->typeGuid, kMicrosoftReservedType);
  EXPECT_FALSE(e->unused());
  EXPECT_EQ(e->name[0], u'B');
}

TEST(OnDiskStructures, FatShortDirectoryEntry) {
  Bytes b{};
  // With this leading byte the entry reads as deleted. The next ten bytes fill the rest of the
  // name and the extension, and attribute 0x20 at 11 is not a directory.
  put(b, 0, "\xE5HOTO   JPG");
  put(b, 11, 0x20, 1);
  put(b, 14, 0x6C2A, 2);
  put(b, 16, 0x5A21, 2);
  put(b, 20, 0x0012, 2);
  put(b, 22, 0x7BCD, 2);
  put(b, 24, 0x5A3F, 2);
  put(b, 26, 0x3456, 2);
  put(b, 28, 1234567, 4);
  const auto e = FatDirectoryEntry::decode(b);
  ASSERT_TRUE(e);
  EXPECT_TRUE(e->deleted());
  EXPECT_FALSE(e->endOfDirectory());
  EXPECT_FALSE(e->isLongName());
  EXPECT_FALSE(e->isDirectory());
  EXPECT_EQ(e->extension, (std::array<std::uint8_t, 3>{'J', 'P', 'G'}));
  EXPECT_EQ(e->creationTime, 0x6C2A);
  EXPECT_EQ(e->creationDate, 0x5A21);
  EXPECT_EQ(e->writeTime, 0x7BCD);
  EXPECT_EQ(e->writeDate, 0x5A3F);
  // firstCluster(true) joins the high word at 20 (0x0012) and the low word at 26 (0x3456) into
  // 0x00123456; with false the high word is ignored.
  EXPECT_EQ(e->firstCluster(true), 0x00123456u);
  EXPECT_EQ(e->firstCluster(false), 0x3456u);
  EXPECT_EQ(e->size, 1234567u);
  const Bytes zeros{};
  // An all-zero entry marks the end of the directory.
  EXPECT_TRUE(FatDirectoryEntry::decode(zeros)->endOfDirectory());
}

// "README.TXT" with the long name "readme file.txt" as mkfs/mtools would write it: the
// second (last) part first, then the first part, then the short entry.
TEST(OnDiskStructures, FatLongNameEntryPartsAndChecksum) {
  const std::array<std::uint8_t, 11> shortName = {'R', 'E', 'A', 'D', 'M', 'E',
                                                  ' ', ' ', 'T', 'X', 'T'};
  const std::uint8_t sum = longNameChecksum(shortName);
  EXPECT_EQ(sum, 0x73);  // the checksum rotate-and-add of these 11 bytes
  const std::u16string name = u"readme file.txt";
  Bytes b{};
  // Sequence byte 0x01 means part 1, without the last-part bit.
  put(b, 0, 0x01, 1);
  // A long-name part's 13 UTF-16 units sit at offsets 1 to 9, 14 to 24 and 28 to 30, two bytes
  // each.
  const std::array<std::size_t, 13> at = {1, 3, 5, 7, 9, 14, 16, 18, 20, 22, 24, 28, 30};
  for (std::size_t i = 0; i < 13; ++i) put(b, at[i], name[i], 2);
  // Attribute 0x0F at offset 11 also makes the same bytes read as a long-name entry through
  // FatDirectoryEntry.
  put(b, 11, 0x0F, 1);
  put(b, 13, sum, 1);
  const auto first = FatLongNameEntry::decode(b);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->sequence(), 1);
  EXPECT_FALSE(first->lastPart());
  EXPECT_EQ(first->checksum, sum);
  EXPECT_EQ(std::u16string(first->units.begin(), first->units.end()), name.substr(0, 13));
  EXPECT_TRUE(FatDirectoryEntry::decode(b)->isLongName());
  // 0x42 sets the last-part bit 0x40 on top of sequence 2.
  put(b, 0, 0x42, 1);
  EXPECT_TRUE(FatLongNameEntry::decode(b)->lastPart());
  EXPECT_EQ(FatLongNameEntry::decode(b)->sequence(), 2);
}

}  // namespace
}  // namespace quendrix::storage
