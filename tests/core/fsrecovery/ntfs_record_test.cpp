/*
 * Tests NTFS record parsing: fix-up patching, the attribute walk and what is read from it
 * (preferred name, unnamed data size), run-list decoding, MFT fragment lookup, the entry-table row
 * format, and boot-sector validation with MFT fragment building on a simulated device.
 * RecordBuilder assembles FILE records in memory one attribute at a time, and protect() turns them
 * into their on-disk form before they are placed on SparseDevice. Damage is made by overwriting
 * single fields of a built record, so damage offsets are relative to where the builder put the
 * first attribute. Volume tests place a boot sector and records at chosen sectors and call
 * validateNtfsVolume first, because buildMftFragments works from the parameters it fills.
 */
#include "fsrecovery/ntfs_record.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "fsrecovery/ntfs_entry_table.hpp"
#include "fsrecovery/ntfs_volume.hpp"
#include "storage/volume.hpp"

namespace quendrix::fsrecovery {
namespace {

using Bytes = std::vector<std::byte>;

// Little-endian writers: the lowest byte goes to the lowest offset, as NTFS stores its fields.
// Callers must keep at plus the width inside the buffer, because vector indexing here is
// unchecked.
void put16(Bytes& b, std::size_t at, std::uint16_t v) {
  b[at] = std::byte(v & 0xFF);
  b[at + 1] = std::byte(v >> 8);
}
void put32(Bytes& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = std::byte((v >> (8 * i)) & 0xFF);
}
void put64(Bytes& b, std::size_t at, std::uint64_t v) {
  for (int i = 0; i < 8; ++i) b[at + i] = std::byte((v >> (8 * i)) & 0xFF);
}
// Each int is narrowed to one byte, so a value above 0xFF keeps only its low byte.
Bytes hex(std::initializer_list<int> values) {
  Bytes b;
  for (int v : values) b.push_back(std::byte(v));
  return b;
}

// A FILE record built attribute by attribute.
class RecordBuilder {
 public:
  // Writes the header fields the parser reads: signature, update sequence offset and count, first
  // attribute offset and flags. It then writes an end marker, so a record with no attributes ends
  // its walk at once.
  explicit RecordBuilder(std::size_t size = 1024, std::uint16_t flags = 1) : bytes_(size) {
    std::memcpy(bytes_.data(), "FILE", 4);
    put16(bytes_, 4, 0x30);  // update sequence at 0x30, count 3
    put16(bytes_, 6, static_cast<std::uint16_t>(size / 512 + 1));
    // With the default 1024 bytes the count is 1024/512+1 = 3 (the sequence number plus one entry
    // per sector), so the first attribute starts at (0x30+6+7)/8*8 = 0x38. A 4096-byte record gets
    // count 9 and offset 0x48.
    next_ = (0x30 + 2 * (size / 512 + 1) + 7) / 8 * 8;
    put16(bytes_, 0x14, static_cast<std::uint16_t>(next_));
    put16(bytes_, 0x16, flags);
    put32(bytes_, next_, 0xFFFFFFFF);
  }
  // Appends a resident attribute over the current end marker and writes a new marker after it.
  // Content always starts at 0x18, and nameLength only sets the name-length byte; no name
  // characters are written.
  RecordBuilder& resident(std::uint32_t type, const Bytes& content, std::uint8_t nameLength = 0) {
    // Header plus content, rounded up to 8: three content bytes give (0x18+3+7)/8*8 = 0x20.
    const std::size_t length = (0x18 + content.size() + 7) / 8 * 8;
    put32(bytes_, next_, type);
    put32(bytes_, next_ + 4, static_cast<std::uint32_t>(length));
    bytes_[next_ + 9] = std::byte(nameLength);
    put32(bytes_, next_ + 0x10, static_cast<std::uint32_t>(content.size()));
    put16(bytes_, next_ + 0x14, 0x18);
    std::memcpy(bytes_.data() + next_ + 0x18, content.data(), content.size());
    next_ += length;
    put32(bytes_, next_, 0xFFFFFFFF);
    return *this;
  }
  // Appends a non-resident attribute with its run list at 0x40 and the real size at 0x30. startVcn
  // lets a record hold a later extent of an attribute.
  RecordBuilder& nonResident(std::uint32_t type, const Bytes& runs, std::uint64_t realSize,
                             std::uint64_t startVcn = 0) {
    // The extra byte leaves a zero after the runs, which ends the run list because the buffer is
    // zero-filled.
    const std::size_t length = (0x40 + runs.size() + 1 + 7) / 8 * 8;
    put32(bytes_, next_, type);
    put32(bytes_, next_ + 4, static_cast<std::uint32_t>(length));
    // Offset 8 is the non-resident flag.
    bytes_[next_ + 8] = std::byte(1);
    put64(bytes_, next_ + 0x10, startVcn);
    put16(bytes_, next_ + 0x20, 0x40);
    put64(bytes_, next_ + 0x30, realSize);
    std::memcpy(bytes_.data() + next_ + 0x40, runs.data(), runs.size());
    next_ += length;
    put32(bytes_, next_, 0xFFFFFFFF);
    return *this;
  }
  // Builds $FILE_NAME content: parent reference at 0, creation time at 8, name length in UTF-16
  // units at 0x40, namespace at 0x41, and the little-endian name from 0x42.
  static Bytes fileName(std::u16string name, std::uint8_t nameSpace, std::uint32_t parent = 5,
                        std::uint64_t created = 0) {
    Bytes c(0x42 + 2 * name.size());
    // The low 48 bits hold the parent record and the top 16 bits a sequence number of 1.
    put64(c, 0, parent | (std::uint64_t{1} << 48));
    put64(c, 8, created);
    c[0x40] = std::byte(name.size());
    c[0x41] = std::byte(nameSpace);
    for (std::size_t i = 0; i < name.size(); ++i) put16(c, 0x42 + 2 * i, name[i]);
    return c;
  }
  // As written to disk: each sector's last two bytes go to the update sequence array and
  // the sequence number takes their place.
  Bytes& protect() {
    const std::size_t usa = 0x30;
    put16(bytes_, usa, 0x0001);
    // For a 1024-byte record this copies bytes 0x1FE-0x1FF and 0x3FE-0x3FF into 0x32-0x35 and
    // writes 0x0001 over both sector ends. Call it last: an attribute added afterwards could
    // overwrite a protected sector end without the array being updated.
    for (std::size_t s = 0; s < bytes_.size() / 512; ++s) {
      const std::size_t end = (s + 1) * 512;
      bytes_[usa + 2 + 2 * s] = bytes_[end - 2];
      bytes_[usa + 3 + 2 * s] = bytes_[end - 1];
      put16(bytes_, end - 2, 0x0001);
    }
    return bytes_;
  }
  Bytes& bytes() { return bytes_; }
  std::size_t end() const { return next_; }

 private:
  Bytes bytes_;
  // Offset of the current end marker, where the next attribute will be written.
  std::size_t next_ = 0;
};

// --- fix-ups ---------------------------------------------------------------------------

struct FixupCase {
  const char* name;
  std::size_t size;
  std::uint16_t offset;
  std::uint16_t count;
  // stopped requests a stop before the call; patched is the sector count applyFixup must return.
  bool stopped;
  std::size_t patched;
};

// Lets GoogleTest name each case by its name field instead of dumping its bytes.
void PrintTo(const FixupCase& c, std::ostream* os) {
  *os << c.name;
}

class Fixup : public ::testing::TestWithParam<FixupCase> {};

// Array entry i holds 0x1100+i, and sector s is patched from entry s+1. A patched sector therefore
// ends in bytes s+1 and 0x11, while an unpatched one must keep its original byte.
TEST_P(Fixup, PatchesCountMinusOneSectorsWithinBounds) {
  const auto& c = GetParam();
  Bytes record(c.size, std::byte{0xEE});
  put16(record, 4, c.offset);
  put16(record, 6, c.count);
  // Only entries that fit whole in the buffer are written, so an offset at or past the end leaves
  // the 0xEE fill.
  for (std::size_t i = 0; i < 10 && c.offset + 2 * i + 1 < c.size; ++i) {
    put16(record, c.offset + 2 * i, static_cast<std::uint16_t>(0x1100 + i));
  }
  const Bytes before = record;
  std::stop_source stop;
  if (c.stopped) stop.request_stop();
  EXPECT_EQ(applyFixup(record, stop.get_token()), c.patched);
  for (std::size_t s = 0; s < c.size / 512; ++s) {
    const std::size_t end = (s + 1) * 512;
    if (s < c.patched) {
      EXPECT_EQ(record[end - 2], std::byte(s + 1)) << "sector " << s;
      EXPECT_EQ(record[end - 1], std::byte{0x11}) << "sector " << s;
    } else {
      EXPECT_EQ(record[end - 2], before[end - 2]) << "sector " << s;
    }
  }
}

// Count 3 on 1024 bytes patches two sectors, and count 4 is capped by the two sectors present. A
// count of 0xFFFF, an offset past the buffer, or an array at 0x3FE whose three entries overrun the
// end each patch nothing. A stop requested before the call also patches nothing.
INSTANTIATE_TEST_SUITE_P(
    NtfsRecord, Fixup,
    ::testing::Values(FixupCase{"Count3Patches2", 1024, 0x30, 3, false, 2},
                      FixupCase{"Count2Patches1", 1024, 0x30, 2, false, 1},
                      FixupCase{"Count1PatchesNone", 1024, 0x30, 1, false, 0},
                      FixupCase{"CountPastBufferEndStopsAtTheEnd", 1024, 0x30, 4, false, 2},
                      FixupCase{"HugeCountPatchesNothing", 1024, 0x30, 0xFFFF, false, 0},
                      FixupCase{"OffsetPastBufferPatchesNothing", 1024, 0x500, 3, false, 0},
                      FixupCase{"ArrayReachingPastBuffer", 1024, 0x3FE, 3, false, 0},
                      FixupCase{"FourKiBRecord", 4096, 0x30, 9, false, 8},
                      FixupCase{"StoppedPatchesNothing", 1024, 0x30, 3, true, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// --- attribute walk ---------------------------------------------------------------------

TEST(NtfsRecord, AttributeWalkHandsOverWholeAttributesOnly) {
  // Two resident attributes are walked in record order; the unnamed resident $DATA's size is its
  // content length, 3.
  RecordBuilder r;
  r.resident(kAttrFileName, RecordBuilder::fileName(u"a.txt", 1));
  r.resident(kAttrData, hex({1, 2, 3}));
  std::vector<std::uint32_t> types;
  forEachAttribute(r.bytes(), [&](const NtfsAttribute& a) {
    types.push_back(a.type);
    return true;
  });
  EXPECT_EQ(types, (std::vector<std::uint32_t>{kAttrFileName, kAttrData}));
  EXPECT_EQ(unnamedDataSize(r.bytes()), 3u);
}

// One corrupting write: value is stored as 32 bits at offset bytes past the first attribute. The
// test then checks how many attributes the walk reports and whether the first one exposed content.
struct DamageCase {
  const char* name;
  std::size_t offset;  // from the first attribute
  std::uint32_t value;
  std::size_t attributes;  // seen by the walk
  bool content;            // the first attribute's content is handed over
};

void PrintTo(const DamageCase& c, std::ostream* os) {
  *os << c.name;
}

class AttributeDamage : public ::testing::TestWithParam<DamageCase> {};

TEST_P(AttributeDamage, WalkStaysInTheRecord) {
  const auto& c = GetParam();
  RecordBuilder r;
  r.resident(kAttrFileName, RecordBuilder::fileName(u"a.txt", 1));
  r.resident(kAttrData, hex({1, 2, 3}));
  // 0x38 is where the default builder puts the first attribute.
  put32(r.bytes(), 0x38 + c.offset, c.value);
  std::size_t seen = 0;
  bool content = false;
  forEachAttribute(r.bytes(), [&](const NtfsAttribute& a) {
    if (seen++ == 0) content = a.content.has_value();
    // Whatever the damage, no handed-over attribute may extend past the record's bytes.
    EXPECT_LE(a.bytes.data() + a.bytes.size(), r.bytes().data() + r.bytes().size());
    return true;
  });
  EXPECT_EQ(seen, c.attributes);
  EXPECT_EQ(content, c.content);
  // Results are ignored; these calls only have to run through the damaged record.
  preferredFileName(r.bytes());
  unnamedDataSize(r.bytes());
}

// Offset 4 is the attribute length, 0 the type, 0x10 the content length and 0x14 the content
// offset. A bad length or type stops the walk before the first attribute; for example 0x38+0x3D0 =
// 0x408 lies past the 0x400-byte record. Bad content bounds keep both attributes in the walk but
// withhold the first one's content.
INSTANTIATE_TEST_SUITE_P(
    NtfsRecord, AttributeDamage,
    ::testing::Values(DamageCase{"LengthZero", 4, 0, 0, false},
                      DamageCase{"LengthBelowHeader", 4, 8, 0, false},
                      DamageCase{"LengthPastRecord", 4, 0x3D0, 0, false},
                      DamageCase{"LengthHuge", 4, 0xFFFFFFF0, 0, false},
                      DamageCase{"EndMarkerFirst", 0, 0xFFFFFFFF, 0, false},
                      DamageCase{"TypeZero", 0, 0, 0, false},
                      DamageCase{"ContentOffsetPastRecord", 0x14, 0xFFF0, 2, false},
                      DamageCase{"ContentLengthPastAttribute", 0x10, 0x10000, 2, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(NtfsRecord, FirstAttributeOffsetPastTheRecordWalksNothing) {
  RecordBuilder r;
  r.resident(kAttrFileName, RecordBuilder::fileName(u"a.txt", 1));
  // 0x3FC leaves four bytes, 0x400 is exactly the record's end and 0xFFFF is far past it; none may
  // yield a name.
  for (std::uint16_t offset : {std::uint16_t{0x3FC}, std::uint16_t{0x400}, std::uint16_t{0xFFFF}}) {
    put16(r.bytes(), 0x14, offset);
    EXPECT_FALSE(preferredFileName(r.bytes()).has_value()) << offset;
  }
}

TEST(NtfsRecord, NameLongerThanItsAttributeIsNotTaken) {
  RecordBuilder r;
  auto content = RecordBuilder::fileName(u"abc", 1);
  // A length of 200 units needs 400 name bytes, far more than the attribute holds.
  content[0x40] = std::byte{200};
  r.resident(kAttrFileName, content);
  EXPECT_FALSE(preferredFileName(r.bytes()).has_value());
}

// --- names ----------------------------------------------------------------------------

TEST(NtfsRecord, NamespacePreferenceWin32ThenBothThenDosThenPosix) {
  // Namespace values are 0 POSIX, 1 Win32, 2 DOS and 3 Win32 and DOS. Among equal namespaces the
  // first attribute wins, as the last case shows.
  struct Case {
    std::vector<std::pair<std::u16string, int>> names;
    std::string want;
  };
  const std::vector<Case> cases{
      {{{u"DOSNAM~1", 2}, {u"posix", 0}, {u"Long name", 1}}, "Long name"},
      {{{u"posix", 0}, {u"BOTH.TXT", 3}, {u"DOS~1", 2}}, "BOTH.TXT"},
      {{{u"posix", 0}, {u"DOSDIR~1", 2}}, "DOSDIR~1"},
      {{{u"posix", 0}}, "posix"},
      {{{u"first", 1}, {u"second", 1}}, "first"},
  };
  for (const auto& c : cases) {
    RecordBuilder r;
    for (const auto& [name, ns] : c.names) {
      r.resident(kAttrFileName, RecordBuilder::fileName(name, static_cast<std::uint8_t>(ns)));
    }
    const auto name = preferredFileName(r.bytes());
    ASSERT_TRUE(name.has_value()) << c.want;
    EXPECT_EQ(name->name, c.want);
  }
}

TEST(NtfsRecord, NamesAreUtf8WithSurrogatePairs) {
  RecordBuilder r;
  r.resident(kAttrFileName,
             RecordBuilder::fileName(u"f\u00e9te \U0001F600\xD800.jpg", 1, 77, 1234));
  const auto name = preferredFileName(r.bytes());
  ASSERT_TRUE(name.has_value());
  // The pair becomes one four-byte UTF-8 sequence, and the lone surrogate becomes U+FFFD (EF BF
  // BD).
  EXPECT_EQ(name->name, "f\xC3\xA9te \xF0\x9F\x98\x80\xEF\xBF\xBD.jpg");
  EXPECT_EQ(name->parent, 77u);
  EXPECT_EQ(name->created, 1234u);
}

TEST(NtfsRecord, DataSizeRealWhenNonResidentContentLengthWhenResident) {
  RecordBuilder nonResident;
  // The size comes from the real-size field, not from the single two-cluster run.
  nonResident.nonResident(kAttrData, hex({0x11, 0x02, 0x10}), 0x1'2345'6789ull);
  EXPECT_EQ(unnamedDataSize(nonResident.bytes()), 0x1'2345'6789ull);
  RecordBuilder named;
  named.resident(kAttrData, hex({1, 2, 3, 4}), 3);  // a named stream is not the file's size
  named.resident(kAttrData, hex({1, 2}));
  // Only the unnamed stream's two content bytes count.
  EXPECT_EQ(unnamedDataSize(named.bytes()), 2u);
}

// --- run lists --------------------------------------------------------------------------

struct RunsCase {
  const char* name;
  Bytes runs;
  // Expected runs as {start cluster, cluster count, sparse}, as the Single case shows.
  std::vector<DataRun> want;
};

void PrintTo(const RunsCase& c, std::ostream* os) {
  *os << c.name;
}

class RunList : public ::testing::TestWithParam<RunsCase> {};

TEST_P(RunList, Decodes) {
  EXPECT_EQ(decodeDataRuns(GetParam().runs), GetParam().want);
}

// Each run starts with a byte whose low nibble is the length-field width and high nibble the
// offset-field width; offsets are signed and relative to the previous run. In NegativeOffset, 0x21
// reads length 0x10 and offset 0x0100, then 0x11 reads length 5 and offset 0xF0 = -16, giving
// cluster 0x100-0x10 = 0xF0. A width over 8, a zero length or a start below cluster 0 stops
// decoding, but earlier runs are kept.
INSTANTIATE_TEST_SUITE_P(
    NtfsRecord, RunList,
    ::testing::Values(
        RunsCase{"Single", hex({0x11, 0x13, 0x04, 0x00}), {{4, 0x13, false}}},
        RunsCase{"NegativeOffset",
                 hex({0x21, 0x10, 0x00, 0x01, 0x11, 0x05, 0xF0, 0x00}),
                 {{0x100, 0x10, false}, {0xF0, 5, false}}},
        RunsCase{"SixtyFourBitFields",
                 hex({0x88, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0x00}),
                 {{0x2'0000'0000ull, 0x1'0000'0000ull, false}}},
        RunsCase{
            "Sparse", hex({0x01, 0x05, 0x11, 0x02, 0x03, 0x00}), {{0, 5, true}, {3, 2, false}}},
        RunsCase{"TruncatedField", hex({0x11, 0x02, 0x10, 0x31, 0x10, 0x00}), {{0x10, 2, false}}},
        RunsCase{"NoEndMarker", hex({0x11, 0x02, 0x10}), {{0x10, 2, false}}},
        RunsCase{"LengthFieldTooWide", hex({0x19, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}), {}},
        RunsCase{"OffsetFieldTooWide", hex({0x91, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}), {}},
        RunsCase{"ZeroLength", hex({0x11, 0x00, 0x10, 0x11, 0x01, 0x01}), {}},
        RunsCase{"BelowClusterZero", hex({0x11, 0x01, 0x02, 0x11, 0x01, 0xFD}), {{2, 1, false}}},
        RunsCase{"Empty", Bytes{}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// --- fragments and the entry table --------------------------------------------------------

TEST(MftFragments, SectorOfRecordWalksTheFragments) {
  // Fragments are {start sector, sector count}. With two sectors per record, the first fragment
  // holds records 0 and 1, and record 2 starts the second fragment at 200. Record 5 would begin at
  // sector 10, the total, and the all-ones record must give no sector.
  MftFragmentList list;
  list.append({100, 4});
  list.append({200, 6});
  EXPECT_EQ(list.totalSectors(), 10u);
  EXPECT_EQ(list.sectorOfRecord(0, 2), 100u);
  EXPECT_EQ(list.sectorOfRecord(1, 2), 102u);
  EXPECT_EQ(list.sectorOfRecord(2, 2), 200u);
  EXPECT_EQ(list.sectorOfRecord(4, 2), 204u);
  EXPECT_FALSE(list.sectorOfRecord(5, 2).has_value());
  EXPECT_FALSE(list.sectorOfRecord(~std::uint64_t{0}, 2).has_value());
  EXPECT_EQ(list.sectorOfRecord(1, 8), std::nullopt);  // cut by the first fragment's end
}

TEST(NtfsEntryTable, ColumnsAndLookupByParent) {
  NtfsEntryRow row{.parent = 5,
                   .record = 37,
                   .sector = 12345,
                   .name = "res1.dat",
                   .size = 101,
                   .created = 127226163370000000ull};
  // The key cell joins parent, record and sector with a trailing bar. The other columns hold name,
  // size, creation time, the index-entry flag and the parent again.
  EXPECT_EQ(row.cells(), (std::array<std::string, 6>{"5|37|12345|", "res1.dat", "101",
                                                     "127226163370000000", "", "5"}));
  auto back = NtfsEntryRow::fromCells(row.cells());
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(*back, row);
  NtfsEntryRow index{.parent = 40, .sector = 999, .name = "x.jpg", .indexEntry = true};
  // An index entry has no record number, so its key holds two numbers; size and time stay empty
  // and the flag is "1".
  EXPECT_EQ(index.cells(), (std::array<std::string, 6>{"40|999|", "x.jpg", "", "", "1", "40"}));
  // The widest numbers fill the key's text whole.
  constexpr auto kMax = ~std::uint64_t{0};
  const NtfsEntryRow widest{
      .parent = ~std::uint32_t{0}, .record = kMax, .sector = kMax, .size = kMax, .created = kMax};
  EXPECT_EQ(widest.cells(), (std::array<std::string, 6>{
                                "4294967295|18446744073709551615|18446744073709551615|", "",
                                "18446744073709551615", "18446744073709551615", "", "4294967295"}));
  EXPECT_EQ(NtfsEntryRow::fromCells(index.cells()), index);
  // A key or parent column that is not a number is refused.
  EXPECT_FALSE(NtfsEntryRow::fromCells({"x|1|", "", "", "", "", "y"}).has_value());
  // A log's key holds two or three numbers; the last "|" may be missing.
  const struct {
    const char* key;
    bool taken;
  } keys[] = {{"5|9", true},        {"5|37|9|", true}, {"5|37|9", true}, {"5|", false},
              {"5|37|9|1|", false}, {"", false},       {"5||9|", false}, {"5|37|x|", false}};
  // Refused: a single number, four numbers, an empty key, an empty field between bars, and a
  // non-digit field.
  for (const auto& k : keys) {
    EXPECT_EQ(NtfsEntryRow::fromCells({k.key, "n", "", "", "", ""}).has_value(), k.taken) << k.key;
  }

  NtfsEntryTable table;
  table.append({.parent = 64, .sector = 1, .name = "a"});
  table.append({.parent = 5, .sector = 2, .name = "b"});
  table.append({.parent = 64, .sector = 3, .name = "c"});
  table.append({.parent = 5, .sector = 4, .name = "d"});
  // Parents were appended as 64, 5, 64, 5, so the table is not sorted on parent. Lookups still
  // return each parent's rows in append order.
  EXPECT_FALSE(table.sortedOnParent());
  const auto rows = table.rowsOfParent(64);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].name, "a");
  EXPECT_EQ(rows[1].name, "c");
  EXPECT_EQ(table.rowsOfParent(5).front().name, "b");
  EXPECT_TRUE(table.rowsOfParent(6).empty());
}

// --- validation and fragments on a synthetic volume ---------------------------------------

// A device holding a few sectors at chosen positions, zeros elsewhere, of any size.
class SparseDevice final : public storage::RawDevice {
 public:
  // Only listed sectors are stored, so tests can model volumes far larger than memory.
  std::map<std::uint64_t, Bytes> sectors;  // by sector number
  std::uint64_t size = 0;
  // A read at or past the end returns 0 bytes. Otherwise the count is clamped to the device size,
  // the window is zero-filled, and every stored byte falling in it is copied. A stored vector
  // longer than 512 bytes covers the following sectors too, which is how a 1024-byte record sits
  // under one key.
  std::optional<std::size_t> readAt(std::uint64_t offset, std::span<std::byte> out) override {
    if (offset >= size) return 0;
    const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(out.size(), size - offset));
    std::memset(out.data(), 0, n);
    for (const auto& [sector, bytes] : sectors) {
      const std::uint64_t at = sector * 512;
      for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (at + i >= offset && at + i < offset + n) out[at + i - offset] = bytes[i];
      }
    }
    return n;
  }
  std::optional<std::uint64_t> sizeBytes() const override { return size; }
};

// Fills only the fields these tests need: OEM name, 512 bytes per sector, sectors per cluster, MFT
// and mirror cluster numbers, the two record-size bytes and the 0xAA55 end signature.
Bytes bootSector(std::uint8_t spc, std::uint64_t mft, std::uint64_t mirror) {
  Bytes b(512);
  std::memcpy(b.data() + 3, "NTFS    ", 8);
  put16(b, 0x0B, 512);
  b[0x0D] = std::byte(spc);
  put64(b, 0x30, mft);
  put64(b, 0x38, mirror);
  // 0xF6 and 0xF4 are negative values meaning 2^10 = 1024 and 2^12 = 4096 bytes, which the tests
  // read back as 2 and 8 sectors.
  b[0x40] = std::byte{0xF6};
  b[0x44] = std::byte{0xF4};
  put16(b, 0x1FE, 0xAA55);
  return b;
}

TEST(NtfsVolume, MftClusterFieldsAreReadWhole) {
  auto device = std::make_shared<SparseDevice>();
  const std::uint64_t mftCluster = 0x1'0000'0010ull;  // past 2^32: the low half alone is 0x10
  // Covers the MFT sector plus 64 more; the sparse device stores nothing for the gap.
  device->size = (mftCluster * 2 + 64) * 512;
  device->sectors[0] = bootSector(2, mftCluster, 2);
  RecordBuilder record0;
  // Run 0x51 has a one-byte length (8 clusters) and a five-byte offset equal to the MFT cluster
  // itself. The real size 8*2*512 is those eight clusters of two sectors each, which gives the
  // single 16-sector fragment checked below.
  record0.nonResident(kAttrData, hex({0x51, 0x08, 0x10, 0x00, 0x00, 0x00, 0x01, 0x00}),
                      8 * 2 * 512);
  record0.protect();
  device->sectors[mftCluster * 2] = record0.bytes();
  // Mirror cluster 2 at two sectors per cluster is sector 4.
  device->sectors[4] = record0.bytes();
  storage::Volume volume(device, 0, device->size / 512);
  VolumeParams params;
  ASSERT_EQ(validateNtfsVolume(volume, params), NtfsValidation::Valid);
  EXPECT_EQ(params.mftStart, mftCluster * 2);
  EXPECT_EQ(params.mftMirrorStart, 4u);
  EXPECT_EQ(params.mftRecordSize, 2u);
  EXPECT_EQ(params.indexRecordSize, 8u);
  const auto fragments = buildMftFragments(volume, params);
  ASSERT_EQ(fragments.size(), 1u);
  EXPECT_EQ(fragments.fragments()[0], (MftFragment{mftCluster * 2, 16}));
}

TEST(NtfsVolume, RuleBreakingPrimaryFallsBackToTheBackupAtTheLastSector) {
  auto device = std::make_shared<SparseDevice>();
  device->size = 4096 * 512;
  auto primary = bootSector(3, 16, 32);  // 3 sectors per cluster: not a power of two
  device->sectors[0] = primary;
  // The backup boot sector sits at the volume's last sector, with a power-of-two one sector per
  // cluster.
  device->sectors[4095] = bootSector(1, 16, 32);
  RecordBuilder record0;
  device->sectors[16] = record0.bytes();
  storage::Volume volume(device, 0, 4096);
  VolumeParams params;
  ASSERT_EQ(validateNtfsVolume(volume, params), NtfsValidation::Valid);
  EXPECT_EQ(params.spc, 1u);
  EXPECT_EQ(params.mftStart, 16u);
  EXPECT_EQ(params.mftMirrorStart, 0u);  // no FILE record at sector 32

  device->sectors.erase(4095);
  storage::Volume noBackup(device, 0, 4096);
  // Without the backup the rule-breaking primary leaves the volume invalid; with no boot sector at
  // all the result is NoBootSector.
  EXPECT_EQ(validateNtfsVolume(noBackup, params), NtfsValidation::Invalid);
  device->sectors.erase(0);
  storage::Volume blank(device, 0, 4096);
  EXPECT_EQ(validateNtfsVolume(blank, params), NtfsValidation::NoBootSector);
}

TEST(NtfsVolume, AttributeListsNamingThemselvesOrLoopingAreReadOnce) {
  auto device = std::make_shared<SparseDevice>();
  device->size = 8192 * 512;
  device->sectors[0] = bootSector(1, 16, 0);
  // Record 0: an attribute list naming its own $DATA twice, record 1 twice, itself as a
  // later extent, and record 3 (past the fragments); its own $DATA covers records 0 to 3.
  Bytes list;
  // Appends one 0x20-byte attribute-list entry: type, entry length, starting VCN and the
  // referenced record.
  auto entry = [&](std::uint32_t type, std::uint64_t vcn, std::uint64_t record) {
    Bytes e(0x20);
    put32(e, 0, type);
    put16(e, 4, 0x20);
    put64(e, 8, vcn);
    put64(e, 0x10, record);
    list.insert(list.end(), e.begin(), e.end());
  };
  entry(kAttrData, 0, 0);
  entry(kAttrData, 0, 0);
  entry(kAttrData, 8, 1);
  entry(kAttrData, 8, 1);
  entry(kAttrData, 12, 0);
  entry(kAttrData, 20, 300);
  RecordBuilder record0;
  record0.resident(kAttrAttributeList, list);
  // One run of 8 clusters at cluster 0x10 covers sectors 16-23, the first fragment, at two sectors
  // per record.
  record0.nonResident(kAttrData, hex({0x11, 0x08, 0x10, 0x00}), 16 * 512);
  RecordBuilder record1;
  // Offset 0x20 is the base record reference; 0 points record 1 at record 0.
  put64(record1.bytes(), 0x20, 0);
  // Record 1's $DATA starts at VCN 8 and covers four clusters at 0x1000, which becomes the second
  // fragment.
  record1.nonResident(kAttrData, hex({0x21, 0x04, 0x00, 0x10, 0x00}), 0, 8);
  device->sectors[16] = record0.protect();
  device->sectors[18] = record1.protect();
  storage::Volume volume(device, 0, 8192);
  VolumeParams params;
  ASSERT_EQ(validateNtfsVolume(volume, params), NtfsValidation::Valid);
  const auto fragments = buildMftFragments(volume, params);
  // Each distinct extent is read once, so the duplicates, the self reference and record 300 add no
  // fragments.
  EXPECT_EQ(fragments.fragments(), (std::vector<MftFragment>{{16, 8}, {0x1000, 4}}));
}

TEST(NtfsVolume, RunsPastTheVolumeAreCutAndRepeatedRunsBounded) {
  auto device = std::make_shared<SparseDevice>();
  device->size = 1000 * 512;
  device->sectors[0] = bootSector(1, 16, 0);
  Bytes runs;
  // 200 runs over the same 900 clusters, then one reaching far past the end.
  for (int i = 0; i < 200; ++i) {
    // Run 0x22 has a two-byte length 0x0384 = 900 clusters and a two-byte offset. The first run
    // moves to cluster 16; each later one adds 0 and repeats the same range.
    const Bytes run =
        i == 0 ? hex({0x22, 0x84, 0x03, 0x10, 0x00}) : hex({0x22, 0x84, 0x03, 0x00, 0x00});
    runs.insert(runs.end(), run.begin(), run.end());
  }
  // Run 0x42: 16 clusters at a four-byte offset of 0x70000000 clusters, far past the 1000-sector
  // volume.
  const Bytes far = hex({0x42, 0x10, 0x00, 0x00, 0x00, 0x00, 0x70});
  runs.insert(runs.end(), far.begin(), far.end());
  // 4096 bytes leave room for the 1007 run bytes after the attribute header.
  RecordBuilder record0(4096);
  record0.nonResident(kAttrData, runs, 0);
  device->sectors[16] = record0.protect();
  storage::Volume volume(device, 0, 1000);
  VolumeParams params;
  ASSERT_EQ(validateNtfsVolume(volume, params), NtfsValidation::Valid);
  // The boot sector gives two sectors per record; eight lets the 4096-byte record0 be read whole.
  params.mftRecordSize = 8;
  const auto fragments = buildMftFragments(volume, params);
  // However the repeats add up and however far the last run reaches, no fragment may end past
  // sector 1000.
  EXPECT_LE(fragments.totalSectors(), 1000u);
  for (const auto& f : fragments.fragments()) EXPECT_LE(f.start + f.length, 1000u);
}

}  // namespace
}  // namespace quendrix::fsrecovery
