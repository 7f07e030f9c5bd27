/*
 * Checks parseEntry on directory entries that Entries builds byte by byte. It covers which short
 * entries give a name and which are skipped, the deleted and end-of-directory flags, and how
 * long-name entries before a short entry are joined into one name. parseLast parses the final
 * entry of a built run so the long-name entries before it are in reach; the last test shows that
 * entries outside the span passed in are not.
 */
#include "fsrecovery/fat_entry_parser.hpp"

#include <gtest/gtest.h>

#include <cctype>

#include <cstring>
#include <string>
#include <vector>

namespace quendrix::fsrecovery {
namespace {

// A test name made of the case's description: its letters and digits.
std::string caseName(const char* what) {
  std::string name;
  for (const char* p = what; *p != 0; ++p) {
    if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
  }
  return name;
}

// Directory entries built byte by byte, as a directory holds them.
class Entries {
 public:
  // A short entry: 11 name bytes (blank padded), attributes, size, first cluster.
  Entries& shortEntry(std::string name11, std::uint8_t attributes, std::uint32_t size = 10,
                      std::uint32_t cluster = 5) {
    auto& e = add();
    // The name is padded or cut to exactly 11 bytes: 8 for the name and 3 for the extension.
    name11.resize(11, ' ');
    std::memcpy(e.data(), name11.data(), 11);
    // Offsets follow the FAT directory entry layout: attributes at 11, time at 22, date at 24, the
    // cluster's low half at 26 and high half at 20, and size at 28.
    e[11] = attributes;
    put16(e, 22, 0x7000);  // 14:00:00
    put16(e, 24, 0x3021);  // 01-JAN-2004
    put16(e, 26, cluster & 0xFFFF);
    put16(e, 20, cluster >> 16);
    put32(e, 28, size);
    return *this;
  }
  // A long-name entry holding up to 13 units; a shorter part ends with 0 and 0xFFFF fill.
  Entries& longEntry(std::uint8_t order, std::u16string part) {
    auto& e = add();
    // In the order byte, 0x40 marks the part holding the end of the name and the low bits give its
    // number; for example, 0x42 is part 2 and the last one.
    e[0] = order;
    // Attribute 0x0F marks a long-name entry.
    e[11] = 0x0F;
    // These are the byte offsets of the 13 UTF-16 units, split into three runs around the
    // attribute, type, checksum and cluster fields.
    static constexpr int kOffsets[13] = {1, 3, 5, 7, 9, 14, 16, 18, 20, 22, 24, 28, 30};
    for (int i = 0; i < 13; ++i) {
      std::uint16_t unit = 0xFFFF;
      if (static_cast<std::size_t>(i) < part.size()) unit = part[static_cast<std::size_t>(i)];
      // The 0 terminator is written only for parts shorter than 13 units; for example, "e.txt"
      // fills units 0 to 4, with 0 at unit 5 and 0xFFFF at units 6 to 12.
      if (static_cast<std::size_t>(i) == part.size()) unit = 0;
      put16(e, static_cast<std::size_t>(kOffsets[i]), unit);
    }
    return *this;
  }
  Entries& raw(std::size_t at, std::uint8_t value) {
    // at is a byte offset over the whole run: the entry is at / 32 and the byte within it is at %
    // 32.
    entries_[at / 32][at % 32] = value;
    return *this;
  }
  std::size_t count() const { return entries_.size(); }
  std::vector<std::byte> bytes() const {
    // Entries are laid out back to back, 32 bytes each.
    std::vector<std::byte> out(entries_.size() * 32);
    for (std::size_t i = 0; i < entries_.size(); ++i)
      std::memcpy(&out[i * 32], entries_[i].data(), 32);
    return out;
  }

 private:
  std::array<std::uint8_t, 32>& add() { return entries_.emplace_back(); }
  static void put16(std::array<std::uint8_t, 32>& e, std::size_t at, std::uint32_t v) {
    e[at] = static_cast<std::uint8_t>(v);
    e[at + 1] = static_cast<std::uint8_t>(v >> 8);
  }
  static void put32(std::array<std::uint8_t, 32>& e, std::size_t at, std::uint32_t v) {
    put16(e, at, v & 0xFFFF);
    put16(e, at + 2, v >> 16);
  }
  std::vector<std::array<std::uint8_t, 32>> entries_;
};

ParsedEntry parseLast(const Entries& entries, EntryMode mode = EntryMode::List,
                      bool skipFolders = false) {
  const auto bytes = entries.bytes();
  EntryParseOptions options;
  options.mode = mode;
  options.skipFolders = skipFolders;
  // Index count - 1 is the last entry, and volumeBytes of 1 MiB bounds the size a file entry may
  // have.
  options.fat32 = true;
  options.volumeBytes = 1 << 20;
  return parseEntry(bytes, entries.count() - 1, options);
}

struct StepCase {
  const char* what;
  std::string name11;
  std::uint8_t attributes;
  EntryMode mode;
  bool skipFolders;
  std::uint32_t size;
  std::string expected;  // empty: ignored
};

class EntrySteps : public ::testing::TestWithParam<StepCase> {};

TEST_P(EntrySteps, NameOrIgnored) {
  const auto& c = GetParam();
  Entries entries;
  entries.shortEntry(c.name11, c.attributes, c.size);
  const auto parsed = parseLast(entries, c.mode, c.skipFolders);
  // An ignored entry gives an empty name but is still not the end of the directory.
  EXPECT_EQ(parsed.name, c.expected) << c.what;
  EXPECT_FALSE(parsed.endOfDirectory) << c.what;
}

// Folder mode skips "." and ".." and plain files, and list mode skips folders when skipFolders is
// set. Attribute 0x90 is below 0x20 as a signed byte but is rejected in list mode, while folder
// mode takes it by its 0x10 bit. A size of 1 MiB + 1 exceeds volumeBytes. Names with '?', control
// bytes or bytes above 127 are rejected, and an extension starting with a blank is dropped.
INSTANTIATE_TEST_SUITE_P(
    FatEntryParser, EntrySteps,
    ::testing::Values(
        StepCase{"plain file", "README  TXT", 0x20, EntryMode::List, false, 10, "README.TXT"},
        StepCase{"dot entry", ".          ", 0x10, EntryMode::Folder, false, 0, ""},
        StepCase{"dot-dot entry", "..         ", 0x10, EntryMode::Folder, false, 0, ""},
        StepCase{"attributes above 0x20", "FILE    BIN", 0x21, EntryMode::List, false, 1, ""},
        StepCase{"attribute byte negative as signed passes step 4, fails list mode", "FILE    BIN",
                 0x90, EntryMode::List, false, 1, ""},
        StepCase{"negative attributes with 0x10 are a folder", "FOLDER     ", 0x90,
                 EntryMode::Folder, false, 0, "FOLDER"},
        StepCase{"folders skipped", "FOLDER     ", 0x10, EntryMode::List, true, 0, ""},
        StepCase{"folder listed when not skipped", "FOLDER     ", 0x10, EntryMode::List, false, 0,
                 "FOLDER"},
        StepCase{"size beyond the volume", "HUGE    BIN", 0x20, EntryMode::List, false,
                 (1u << 20) + 1, ""},
        StepCase{"attributes zero", "ZERO    BIN", 0x00, EntryMode::List, false, 1, ""},
        StepCase{"folder mode ignores files", "README  TXT", 0x20, EntryMode::Folder, false, 1, ""},
        StepCase{"volume label is listed, not a folder", "LABEL2     ", 0x08, EntryMode::List,
                 false, 1, "LABEL2"},
        StepCase{"volume label in folder mode", "LABEL2     ", 0x08, EntryMode::Folder, false, 0,
                 ""},
        StepCase{"extension starting with a blank gets no dot", "NAME     AB", 0x20,
                 EntryMode::List, false, 1, "NAME"},
        StepCase{"deleted entry", "\xE5HOTO   JPG", 0x20, EntryMode::List, false, 1, "_HOTO.JPG"},
        StepCase{"forbidden character", "A?B     TXT", 0x20, EntryMode::List, false, 1, ""},
        StepCase{"control byte",
                 "A\x01"
                 "B     TXT",
                 0x20, EntryMode::List, false, 1, ""},
        StepCase{"byte above 127", "CAF\x82    TXT", 0x20, EntryMode::List, false, 1, ""}),
    [](const auto& info) { return caseName(info.param.what); });

TEST(FatEntryParser, EndOfDirectoryAndDeletedFlag) {
  Entries end;
  // A first byte of 0 ends the directory.
  end.shortEntry(std::string(11, '\0'), 0);
  EXPECT_TRUE(parseLast(end).endOfDirectory);
  Entries deleted;
  // A first byte of 0xE5 marks a deleted entry, and its name shows '_' in that place.
  deleted.shortEntry("\xE5HOTO   JPG", 0x20);
  const auto parsed = parseLast(deleted);
  EXPECT_TRUE(parsed.deleted);
  EXPECT_EQ(parsed.shortName, "_HOTO.JPG");
}

TEST(FatEntryParser, LongNames) {
  struct Case {
    const char* what;
    Entries entries;
    std::string expected;
  };
  std::vector<Case> cases;
  // Parts are stored last part first, so "e.txt" (0x42) comes before "Long File Nam" (0x01) and
  // they join as "Long File Name.txt".
  cases.push_back({"two parts, last first",
                   Entries()
                       .longEntry(0x42, u"e.txt")
                       .longEntry(0x01, u"Long File Nam")
                       .shortEntry("LONGFI~1TXT", 0x20),
                   "Long File Name.txt"});
  // "README" has no dot, so the extension comes from the 8.3 name.
  cases.push_back({"long name without extension takes the 8.3 one",
                   Entries().longEntry(0x41, u"README").shortEntry("README  TXT", 0x20),
                   "README.TXT"});
  // The UTF-16 surrogate pair for U+1F600 becomes its four UTF-8 bytes.
  cases.push_back({"surrogate pair",
                   Entries().longEntry(0x41, u"a\U0001F600b.txt").shortEntry("AB~1    TXT", 0x20),
                   "a\xF0\x9F\x98\x80"
                   "b.txt"});
  cases.push_back({"unpaired surrogate becomes U+FFFD",
                   Entries()
                       .longEntry(0x41, std::u16string(u"x") + char16_t(0xD800) + u".txt")
                       .shortEntry("X~1     TXT", 0x20),
                   "x\xEF\xBF\xBD.txt"});
  // Gathering walks back from the short entry and stops at 0x41, the part marked last, so the
  // stale 0x42 before it is not used.
  cases.push_back({"stops after the part marked last",
                   Entries()
                       .longEntry(0x42, u"stale")
                       .longEntry(0x41, u"fresh.txt")
                       .shortEntry("FRESH   TXT", 0x20),
                   "fresh.txt"});
  // Both deleted parts are joined, nearest part first, giving "Deleted Memo mo.txt".
  cases.push_back({"a deleted long name is gathered whole",
                   Entries()
                       .longEntry(0xE5, u"mo.txt")
                       .longEntry(0xE5, u"Deleted Memo ")
                       .shortEntry("\xE5"
                                   "ELETE~1TXT",
                                   0x20),
                   "Deleted Memo mo.txt"});
  // The entry before the last one is a short entry, not a long-name entry, so no long name is
  // used.
  cases.push_back({"no long name",
                   Entries().shortEntry("FOO     BAR", 0x20).shortEntry("PLAIN   TXT", 0x20),
                   "PLAIN.TXT"});
  for (auto& c : cases) EXPECT_EQ(parseLast(c.entries).name, c.expected) << c.what;
}

TEST(FatEntryParser, LongNameStopsPast255Units) {
  Entries entries;
  // Order numbers run from 25 down to 1, so the entry just before the short entry is part 1; all
  // units are ASCII, so 260 units make 260 bytes of UTF-8.
  for (int i = 0; i < 25; ++i)
    entries.longEntry(static_cast<std::uint8_t>(25 - i), u"abcdefghijklm");
  entries.shortEntry("ABCDEF~1   ", 0x20);
  const auto name = parseLast(entries).name;
  // 20 entries of 13 units: the walk ends once more than 255 are gathered.
  EXPECT_EQ(name.size(), 260u);
}

TEST(FatEntryParser, LongNameAcrossTheSectorBoundary) {
  // Entry 16 starts the second sector; its long-name entries end the first one.
  Entries entries;
  // Fourteen fillers put the two long entries at indices 14 and 15, bytes 448 to 511, so the short
  // entry at 16 starts byte 512.
  for (int i = 0; i < 14; ++i) entries.shortEntry("FILLER  BIN", 0x20);
  entries.longEntry(0x42, u"e 05.txt")
      .longEntry(0x01, u"Long File Nam")
      .shortEntry("LONGFI~5TXT", 0x20);
  ASSERT_EQ(entries.count(), 17u);
  const auto bytes = entries.bytes();
  EntryParseOptions options;
  options.volumeBytes = 1 << 20;
  EXPECT_EQ(parseEntry(bytes, 16, options).name, "Long File Name 05.txt");
  // Without the sector before, only the 8.3 name is known.
  EXPECT_EQ(parseEntry(std::span(bytes).subspan(16 * 32), 0, options).name, "LONGFI~5.TXT");
}

}  // namespace
}  // namespace quendrix::fsrecovery
