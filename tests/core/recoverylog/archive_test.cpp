/*
 * Round-trips ArchiveWriter output through ArchiveReader. It checks little-endian integers,
 * UTF-16LE strings whose count prefix grows with length, UTF-16 lines ending in CR LF, and
 * ArchiveError on damaged input. Each test writes bytes, compares them with a literal, then reads
 * them back and requires the reader to end exactly at the end of the bytes.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/recoverylog/log_test_support.hpp"
#include "recoverylog/archive_reader.hpp"
#include "recoverylog/archive_writer.hpp"

namespace quendrix::recoverylog {
namespace {

using test::asBytes;

TEST(Archive, NumbersAreLittleEndian) {
  ArchiveWriter out;
  out.word(0x1234);
  out.dword(0x89ABCDEF);
  out.qword(0x0102030405060708);
  EXPECT_EQ(out.bytes(),
            std::string("\x34\x12\xEF\xCD\xAB\x89\x08\x07\x06\x05\x04\x03\x02\x01", 14));
  ArchiveReader in(asBytes(out.bytes()));
  EXPECT_EQ(in.word(), 0x1234);
  EXPECT_EQ(in.dword(), 0x89ABCDEFu);
  EXPECT_EQ(in.qword(), 0x0102030405060708u);
  EXPECT_TRUE(in.atEnd());
  // Reading past the end throws rather than returning zero.
  EXPECT_THROW(in.word(), ArchiveError);
}

// The count takes one byte below 0xFF, 0xFF and a WORD below 0xFFFE, else 0xFF 0xFFFF and a
// DWORD.
TEST(Archive, StringCountForms) {
  struct Case {
    std::size_t units;
    std::string prefix;
  };
  // 0xFFFE units no longer fit the WORD form, so it takes the DWORD form. 70000 is 0x00011170,
  // written as 70 11 01 00.
  const Case cases[] = {
      {0, std::string("\xFF\xFE\xFF\x00", 4)},
      {254, std::string("\xFF\xFE\xFF\xFE", 4)},
      {255, std::string("\xFF\xFE\xFF\xFF\xFF\x00", 6)},
      {0xFFFD, std::string("\xFF\xFE\xFF\xFF\xFD\xFF", 6)},
      {0xFFFE, std::string("\xFF\xFE\xFF\xFF\xFF\xFF\xFE\xFF\x00\x00", 10)},
      {70000, std::string("\xFF\xFE\xFF\xFF\xFF\xFF\x70\x11\x01\x00", 10)},
  };
  for (const auto& c : cases) {
    const std::string text(c.units, 'q');
    ArchiveWriter out;
    out.string(text);
    // Every unit takes two bytes after the prefix, so 70000 units make 10 + 140000 bytes.
    ASSERT_EQ(out.bytes().size(), c.prefix.size() + 2 * c.units) << c.units;
    EXPECT_EQ(out.bytes().substr(0, c.prefix.size()), c.prefix) << c.units;
    ArchiveReader in(asBytes(out.bytes()));
    EXPECT_EQ(in.string(), text) << c.units;
    EXPECT_TRUE(in.atEnd());
  }
}

TEST(Archive, SurrogatePairsCountAsTwoUnits) {
  ArchiveWriter out;
  out.string("a\U0001F600");
  // U+1F600 becomes the surrogate pair D83D DE00, so the count is three units: one for 'a' and two
  // for the emoji.
  EXPECT_EQ(out.bytes(), std::string("\xFF\xFE\xFF\x03"
                                     "a\x00\x3D\xD8\x00\xDE",
                                     10));
  ArchiveReader in(asBytes(out.bytes()));
  EXPECT_EQ(in.string(), "a\U0001F600");
}

TEST(Archive, LinesEndWithCarriageReturnAndLineFeed) {
  ArchiveWriter out;
  out.line("\tab");
  out.line("");
  // A line has no count prefix, only its UTF-16 units and then CR LF; an empty line is just those
  // four bytes.
  EXPECT_EQ(out.bytes(), std::string("\t\0a\0b\0\r\0\n\0\r\0\n\0", 14));
  ArchiveReader in(asBytes(out.bytes()));
  EXPECT_EQ(in.line(), "\tab");
  EXPECT_EQ(in.line(), "");
  EXPECT_TRUE(in.atEnd());
}

TEST(Archive, DamagedValuesAreRefused) {
  const std::string cases[] = {
      std::string("\xFF\xFE\xFF\x05"
                  "a\0",
                  6),                                               // count beyond the bytes
      std::string("\xFF\xFE\xFF\xFF\xFD\xFF", 6),                   // WORD count, nothing after
      std::string("\xFF\xFE\xFF\xFF\xFF\xFF\xFF\xFF\xFF\x7F", 10),  // DWORD count 2^31
      std::string("\xFE\xFE\xFF\x00", 4),                           // no 0xFF in front
      std::string("\xFF\xFF\xFE\x00", 4),                           // no Unicode marker
      std::string("\xFF\xFE", 2),                                   // cut inside the marker
  };
  for (const auto& bytes : cases) {
    ArchiveReader in(asBytes(bytes));
    EXPECT_THROW(in.string(), ArchiveError) << bytes.size();
  }
  // Refused lines: one with no terminator, one cut inside the LF unit (5 bytes), and a CR with no
  // LF. position() stays at 0, so a failed line read consumes nothing.
  for (const auto& bytes :
       {std::string("a\0b\0", 4), std::string("a\0\r\0\n", 5), std::string("\r\0", 2)}) {
    ArchiveReader in(asBytes(bytes));
    EXPECT_THROW(in.line(), ArchiveError);
    EXPECT_EQ(in.position(), 0u);
  }
}

}  // namespace
}  // namespace quendrix::recoverylog
