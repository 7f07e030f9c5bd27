/*
 * Tests NTFS extraction on 1 KiB FILE records built byte by byte and placed in a 4 MiB or larger
 * in-memory image. RecordBuilder appends resident or non-resident attributes and then applies the
 * update-sequence protection. NtfsVolume writes the record at sector 16 and cluster data at LCN ×
 * cluster size, then extracts through the factory. The cases cover resident data, missing data,
 * damaged records, mapping-pair decoding with signed and sparse runs, unreadable blocks and flag
 * polling. They also call findDataAttribute and decodeRunList directly.
 */
#include "saving/ntfs_file_extractor.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "saving/make_file_extractor.hpp"
#include "saving/ntfs_data_attribute.hpp"
#include "saving/run_list.hpp"
#include "support/failing_device.hpp"
#include "support/memory_file_target.hpp"
#include "support/patched_image.hpp"
#include "support/same_bytes.hpp"

namespace quendrix::saving {
namespace {

using Kind = NtfsDataAttribute::Kind;

// A 1 KiB FILE record built attribute by attribute, protected by its update sequence.
class RecordBuilder {
 public:
  // Sets the FILE magic, the update-sequence offset and count, the first-attribute offset 0x38 at
  // 0x14, and flags 1 at 0x16. The rest of the record stays zero.
  RecordBuilder() : bytes_(1024, '\0') {
    std::memcpy(bytes_.data(), "FILE", 4);
    u16(0x04, 0x30);  // update sequence at 0x30, 3 entries
    u16(0x06, 3);
    u16(0x14, 0x38);
    u16(0x16, 1);
  }

  // The value starts 24 bytes into the attribute, and the attribute length is rounded up to 8
  // bytes. For example, 48 bytes of content give 72, and 100 give 128.
  RecordBuilder& resident(std::uint32_t type, const std::string& content) {
    const std::size_t length = align(24 + content.size());
    header(type, length, 0, 0);
    u32(at_ + 0x10, static_cast<std::uint32_t>(content.size()));
    u16(at_ + 0x14, 24);
    std::memcpy(bytes_.data() + at_ + 24, content.data(), content.size());
    at_ += length;
    return *this;
  }

  // A non-resident $DATA with the given mapping pairs; a name of nameLength characters.
  RecordBuilder& nonResident(const std::string& pairs, std::uint64_t size,
                             std::uint8_t nameLength = 0) {
    // The name's UTF-16 characters sit at 0x40 and are left as zero bytes; the mapping pairs
    // follow them. The +1 leaves room for the zero byte that ends the pairs. Allocated, data and
    // initialized sizes are all set to `size`.
    const std::size_t pairsAt = 0x40 + 2u * nameLength;
    const std::size_t length = align(pairsAt + pairs.size() + 1);
    header(0x80, length, 1, nameLength);
    u16(at_ + 0x0A, 0x40);
    u16(at_ + 0x20, static_cast<std::uint16_t>(pairsAt));
    u64(at_ + 0x28, size);
    u64(at_ + 0x30, size);
    u64(at_ + 0x38, size);
    std::memcpy(bytes_.data() + at_ + pairsAt, pairs.data(), pairs.size());
    at_ += length;
    return *this;
  }

  // Ends the attributes and protects the sector ends.
  std::string finish() {
    u32(at_, 0xFFFFFFFF);
    std::string out = bytes_;
    out[0x32] = out[510];
    out[0x33] = out[511];
    out[0x34] = out[1022];
    out[0x35] = out[1023];
    out[0x30] = out[510] = out[1022] = '\x07';
    out[0x31] = out[511] = out[1023] = '\x00';
    return out;
  }

  std::size_t next() const { return at_; }

 private:
  static std::size_t align(std::size_t n) { return (n + 7) & ~std::size_t{7}; }
  void header(std::uint32_t type, std::size_t length, std::uint8_t nonResident,
              std::uint8_t nameLength) {
    u32(at_, type);
    u32(at_ + 4, static_cast<std::uint32_t>(length));
    bytes_[at_ + 8] = static_cast<char>(nonResident);
    bytes_[at_ + 9] = static_cast<char>(nameLength);
  }
  void u16(std::size_t at, std::uint16_t v) {
    for (int i = 0; i < 2; ++i) bytes_[at + i] = static_cast<char>(v >> (8 * i));
  }
  void u32(std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes_[at + i] = static_cast<char>(v >> (8 * i));
  }
  void u64(std::size_t at, std::uint64_t v) {
    for (int i = 0; i < 8; ++i) bytes_[at + i] = static_cast<char>(v >> (8 * i));
  }

  std::string bytes_;
  std::size_t at_ = 0x38;
};

// Byte i is (i*7 + seed) mod 251, so different seeds give distinct, checkable contents. For
// example, seed 3 starts 3, 10, 17.
std::string pattern(std::size_t n, int seed) {
  std::string s(n, '\0');
  for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 7 + seed) % 251);
  return s;
}

std::string standardInformation() {
  return std::string(48, '\x11');
}

// A small NTFS volume in memory: the record under test at sector 16, clusters of spc sectors.
struct NtfsVolume {
  static constexpr std::uint64_t kRecordSector = 16;
  std::uint32_t spc;
  test::PatchedImage image;
  fsrecovery::VolumeParams params;

  // Cluster 0 starts at sector 0, so LCN n is at byte n × spc × 512. lastSector is the image's
  // final 512-byte sector.
  explicit NtfsVolume(std::uint32_t spc_, std::uint64_t bytes = 4 << 20) : spc(spc_), image(bytes) {
    params.spc = spc;
    params.cluster0Start = 0;
    params.mftRecordSize = 2;
    params.fileSystemType = "NTFS";
    params.devicePath = "image";
    params.firstSector = 0;
    params.lastSector = bytes / 512 - 1;
    params.sizeInBytes = bytes;
  }
  std::uint64_t clusterBytes() const { return std::uint64_t{spc} * 512; }
  void record(const std::string& bytes) { image.bytes(kRecordSector * 512, bytes); }
  void cluster(std::uint64_t lcn, const std::string& bytes) {
    image.bytes(lcn * clusterBytes(), bytes);
  }

  ExtractResult extract(std::uint64_t size, test::MemoryFileTarget& target,
                        const ExtractionControl& control = {},
                        storage::RawDeviceOpener* opener = nullptr) {
    storage::Volume volume((opener != nullptr ? *opener : image).open("image"), 0,
                           image.size() / 512);
    auto extractor = makeFileExtractor(volume, params);
    EXPECT_NE(dynamic_cast<NtfsFileExtractor*>(extractor.get()), nullptr);
    fsrecovery::FileListRow row;
    row.name = "file.dat";
    row.size = size;
    // The row carries the record's sector, 16, in selfCluster.
    row.selfCluster = kRecordSector;
    return extractor->extract(row, target, control);
  }
};

TEST(NtfsResidentData, WrittenFromTheBytesAfterTheHeader) {
  // 100 bytes; and 600 bytes, which cross the first sector's end where the fix-up applies.
  for (const std::size_t length : {std::size_t{100}, std::size_t{600}}) {
    const std::string content = pattern(length, 3);
    NtfsVolume v(8);
    v.record(
        RecordBuilder().resident(0x10, standardInformation()).resident(0x80, content).finish());
    test::MemoryFileTarget target;
    EXPECT_EQ(v.extract(length, target), ExtractResult::Complete);
    EXPECT_TRUE(test::sameBytes(target.bytes, content)) << length;
    EXPECT_EQ(target.closes, 1);
  }
}

TEST(NtfsResidentData, SizePastTheRecordWritesNothing) {
  NtfsVolume v(8);
  RecordBuilder builder;
  builder.resident(0x80, pattern(100, 1));
  v.record(builder.finish());
  test::MemoryFileTarget target;
  // The data would run into the record's last byte.
  EXPECT_EQ(v.extract(1023 - (0x38 + 24) + 1, target), ExtractResult::NotWritten);
  EXPECT_EQ(target.opens, 0);
  EXPECT_EQ(target.empties, 0);
}

TEST(NtfsRecords, WithoutUnnamedDataGiveAnEmptyFile) {
  struct Case {
    const char* what;
    std::string record;
  };
  // Each record lacks an unnamed $DATA with runs: one has a 3-character named stream, one has no
  // $DATA, and one has an empty run list. Each must give Empty through the target's empty path and
  // must not open the target.
  const std::vector<Case> cases{
      {"a named stream only", RecordBuilder()
                                  .resident(0x10, standardInformation())
                                  .nonResident("\x11\x01\x20", 4096, 3)
                                  .finish()},
      {"no data attribute", RecordBuilder().resident(0x10, standardInformation()).finish()},
      {"a data attribute without runs", RecordBuilder().nonResident("", 4096).finish()},
  };
  for (const auto& c : cases) {
    NtfsVolume v(8);
    v.record(c.record);
    test::MemoryFileTarget target;
    EXPECT_EQ(v.extract(4096, target), ExtractResult::Empty) << c.what;
    EXPECT_EQ(target.empties, 1) << c.what;
    EXPECT_EQ(target.opens, 0) << c.what;
  }
}

TEST(NtfsRecords, UnreadableOrForeignRecordWritesNothing) {
  NtfsVolume garbage(8);
  garbage.record(std::string(1024, 'g'));
  test::MemoryFileTarget target;
  // A record without the FILE structure is refused without writing.
  EXPECT_EQ(garbage.extract(100, target), ExtractResult::NotWritten);

  NtfsVolume unreadable(8);
  unreadable.record(RecordBuilder().resident(0x80, "abc").finish());
  // Sector 17 is the record's second half. If it cannot be read, the record is refused. The check
  // afterwards covers both extractions, because they share one target.
  test::FailingSectorsOpener failing(unreadable.image, {NtfsVolume::kRecordSector + 1});
  EXPECT_EQ(unreadable.extract(3, target, {}, &failing), ExtractResult::NotWritten);
  EXPECT_EQ(target.opens + target.empties, 0);
}

// Run lists and what the copy makes of them; clusters of 4 KiB.
TEST(NtfsRuns, CopiedAlongTheRunList) {
  const std::string a = pattern(4096, 1), b = pattern(4096, 2), c = pattern(4096, 3),
                    d = pattern(4096, 4);
  struct Case {
    const char* what;
    std::string pairs;
    std::uint64_t size;
    std::string expected;
    ExtractResult result;
  };
  // Mapping pairs are read as in NTFS: the low nibble of the header byte is the length in bytes,
  // the high nibble is the offset in bytes, and offsets are signed and relative to the previous
  // run. A run with no offset is sparse. In the 64-bit case, the first cluster lies past the image
  // and is left out, so only the run back at 0x20 lands and the result is Short.
  const std::vector<Case> cases{
      {"a later run with delta FF FF FF starts one cluster back",
       std::string("\x11\x01\x20\x31\x01\xFF\xFF\xFF", 8), 8192, a + b, ExtractResult::Complete},
      {"a sparse run is zeros", std::string("\x11\x01\x28\x01\x02\x11\x01\x01", 8), 4 * 4096 - 100,
       c + std::string(8192, '\0') + d.substr(0, 4096 - 100), ExtractResult::Complete},
      {"64-bit fields: far past the volume, then 2^32 clusters back",
       std::string("\x58\x01\0\0\0\0\0\0\0\x20\0\0\0\x01"
                   "\x81\x01\0\0\0\0\xFF\xFF\xFF\xFF",
                   24),
       8192, a, ExtractResult::Short},
      {"runs that end before the size", std::string("\x11\x01\x20", 3), 3 * 4096, a,
       ExtractResult::Short},
      {"runs longer than the size stop at it", std::string("\x11\x02\x20", 3), 5000,
       a + pattern(4096, 9).substr(0, 904), ExtractResult::Complete},
  };
  for (const auto& cs : cases) {
    NtfsVolume v(8);
    v.record(RecordBuilder().nonResident(cs.pairs, cs.size).finish());
    // Known contents at fixed LCNs: a at 0x20, b one cluster before it, pattern 9 just after it,
    // and c and d at 0x28 and 0x29.
    v.cluster(0x20, a);
    v.cluster(0x1F, b);
    v.cluster(0x21, pattern(4096, 9));
    v.cluster(0x28, c);
    v.cluster(0x29, d);
    test::MemoryFileTarget target;
    EXPECT_EQ(v.extract(cs.size, target), cs.result) << cs.what;
    EXPECT_TRUE(test::sameBytes(target.bytes, cs.expected)) << cs.what;
  }
}

TEST(NtfsRuns, UnreadableBlockIsLeftOut) {
  struct Case {
    std::uint32_t spc;
    std::uint64_t badSector;  // relative to the run's start
    std::uint64_t size;
    std::size_t lostFrom, lostLength;
  };
  // One-sector blocks below 8 sectors per cluster, 8-sector blocks from 8 on. With 2 sectors
  // per cluster and a size that ends inside the last cluster, the copy stops at the size: the
  // sector after it is not taken in place of the lost one.
  for (const Case c : {Case{1, 3, 8 * 512, 3 * 512, 512}, Case{8, 11, 4 * 4096, 4096, 4096},
                       Case{2, 1, 1536, 512, 512}}) {
    NtfsVolume v(c.spc);
    const std::uint64_t clusters = (c.size + v.clusterBytes() - 1) / v.clusterBytes();
    const std::string content = pattern(clusters * v.clusterBytes(), 5);
    const std::uint64_t lcn = 0x40;
    // One run of `clusters` clusters starting at LCN 0x40; the count fits in the single length
    // byte.
    v.record(RecordBuilder()
                 .nonResident(std::string{'\x11', static_cast<char>(clusters), '\x40'}, c.size)
                 .finish());
    v.cluster(lcn, content);
    test::FailingSectorsOpener failing(v.image, {lcn * c.spc + c.badSector});
    test::MemoryFileTarget target;
    EXPECT_EQ(v.extract(c.size, target, {}, &failing), ExtractResult::Short) << c.spc;
    std::string expected = content.substr(0, c.size);
    expected.erase(c.lostFrom, c.lostLength);
    EXPECT_TRUE(test::sameBytes(target.bytes, expected)) << c.spc;
  }
}

TEST(NtfsRuns, FlagsArePolledBetweenBlocksOfALongFile) {
  // 4 MiB in one run: more than one large read.
  for (const bool skipping : {false, true}) {
    NtfsVolume v(8, 8 << 20);
    // One run of 0x0400 = 1024 clusters at LCN 0x40, which is 4 MiB of 4 KiB clusters in an 8 MiB
    // image.
    v.record(RecordBuilder().nonResident(std::string("\x12\x00\x04\x40", 4), 4 << 20).finish());
    std::atomic<bool> stop{false};
    std::atomic<bool> skip{false};
    ExtractionControl control{&stop, &skip, {}};
    // Sets the flag on the first progress report. Only a check between blocks can then end the
    // copy early, leaving some but not all bytes. The target is closed once, and skip is cleared
    // afterwards.
    control.onBytes = [&](std::uint64_t) { (skipping ? skip : stop) = true; };
    test::MemoryFileTarget target;
    EXPECT_EQ(v.extract(4 << 20, target, control),
              skipping ? ExtractResult::Skipped : ExtractResult::Stopped);
    EXPECT_GT(target.bytes.size(), 0u);
    EXPECT_LT(target.bytes.size(), std::size_t{4 << 20});
    EXPECT_EQ(target.closes, 1);
    EXPECT_FALSE(skip.load());
  }
}

TEST(NtfsDataAttributeSearch, KindsAndDamage) {
  struct Case {
    const char* what;
    std::string record;
    Kind kind;
  };
  RecordBuilder resident;
  resident.resident(0x10, standardInformation()).resident(0x80, "x");
  std::string zeroLength = RecordBuilder().resident(0x10, standardInformation()).finish();
  // Clears the low byte of the first attribute's length, which was 72, making it 0.
  zeroLength[0x38 + 4] = 0;
  std::string negativeFirst = RecordBuilder().resident(0x80, "x").finish();
  // Sets the high bit of the 16-bit first-attribute offset at 0x14, making it negative when read
  // as signed.
  negativeFirst[0x15] = '\x80';
  std::string oddFlag = RecordBuilder().resident(0x80, "x").finish();
  oddFlag[0x38 + 8] = 2;
  std::string pastEnd = RecordBuilder().resident(0x10, standardInformation()).finish();
  pastEnd[0x38 + 4] = '\x00';
  pastEnd[0x38 + 5] = '\x04';  // 1024: reaches the last byte
  const std::vector<Case> cases{
      {"resident after another attribute", resident.finish(), Kind::Resident},
      {"non-resident", RecordBuilder().nonResident("\x11\x01\x20", 1).finish(), Kind::NonResident},
      {"an attribute of length 0", zeroLength, Kind::None},
      {"a negative first offset", negativeFirst, Kind::None},
      {"a non-resident byte of 2", oddFlag, Kind::None},
      {"an attribute reaching the last byte", pastEnd, Kind::None},
  };
  // Searches the finished record bytes directly, without a volume.
  for (const auto& c : cases) {
    const auto found = findDataAttribute(std::as_bytes(std::span(c.record)));
    EXPECT_EQ(found.kind, c.kind) << c.what;
  }
}

TEST(NtfsRunList, MappingPairsOutsideTheRecordGiveNoRuns) {
  std::string record = RecordBuilder().nonResident("\x11\x01\x20", 1).finish();
  const auto bytes = std::as_bytes(std::span(record));
  // 0x38 is the offset of the attribute in the record.
  EXPECT_EQ(decodeRunList(bytes, 0x38).size(), 1u);
  record[0x38 + 0x20] = '\x00';
  // The mapping-pair offset becomes 0x400. Added to the attribute offset, it lands past the
  // 1024-byte record, so no runs are decoded. An attribute offset of 5000 is past the record as
  // well.
  record[0x38 + 0x21] = '\x04';  // 1024 past the attribute
  EXPECT_TRUE(decodeRunList(std::as_bytes(std::span(record)), 0x38).empty());
  EXPECT_TRUE(decodeRunList(bytes, 5000).empty());
}

}  // namespace
}  // namespace quendrix::saving
