/*
 * Checks the texts shown in file listings: FAT date and time fields and Windows FILETIME values
 * turned into text, the underscore that replaces a deleted entry's first byte, file type names
 * looked up from extensions, and the date, time and number given to the QVX_Miscellaneous folder.
 * FixedClock supplies a known "now" for the miscellaneous folder's list date.
 */
#include <gtest/gtest.h>

#include "fsrecovery/deleted_mark.hpp"
#include "fsrecovery/fat_date_time.hpp"
#include "fsrecovery/file_type_description.hpp"
#include "fsrecovery/miscellaneous_folder.hpp"
#include "support/fixed_clock.hpp"

namespace quendrix::fsrecovery {
namespace {

// Packs a FAT date: year minus 1980 from bit 9 up, month in bits 5 to 8, day in the low five bits;
// for example 2011-03-07 gives (31 << 9) | (3 << 5) | 7.
std::uint16_t fatDate(int year, int month, int day) {
  return static_cast<std::uint16_t>(((year - 1980) << 9) | (month << 5) | day);
}

TEST(FatDateTimeTextTest, Dates) {
  struct Case {
    std::uint16_t date;
    const char* text;
  };
  // 2107 is the last year that fits in seven bits. Months 0, 13 and 15 all read "ERR", while day 0
  // is printed as "00".
  const Case cases[] = {
      {fatDate(2011, 3, 7), "07-MAR-2011"},   {fatDate(1980, 1, 1), "01-JAN-1980"},
      {fatDate(2107, 12, 31), "31-DEC-2107"}, {fatDate(2004, 0, 15), "15-ERR-2004"},
      {fatDate(2004, 13, 15), "15-ERR-2004"}, {fatDate(2004, 15, 15), "15-ERR-2004"},
      {fatDate(2004, 6, 0), "00-JUN-2004"},   {0, "00-ERR-1980"},  // "QVX_Miscellaneous" has date 0
  };
  for (const auto& c : cases) EXPECT_EQ(fatDateText(c.date), c.text) << c.date;
}

TEST(FatDateTimeTextTest, Times) {
  struct Case {
    std::uint16_t time;
    const char* text;
  };
  // Seconds are stored halved in the low five bits, so 15 prints as 30 and 29 as 58; hours sit
  // from bit 11 and minutes from bit 5.
  const Case cases[] = {
      {(10 << 11) | (20 << 5) | 15, "10:20:30"},
      {0, "00:00:00"},
      {(23 << 11) | (59 << 5) | 29, "23:59:58"},
      {0xFFFF, "31:63:62"},  // out-of-range fields are shown as they are
  };
  for (const auto& c : cases) EXPECT_EQ(fatTimeText(c.time), c.text) << c.time;
}

// FILETIME counts 100 ns ticks from 1601-01-01: 0 is that day, and 116444736000000000 is
// 1970-01-01. The value one tick before 2020-03-01 still reads 23:59:59, so part seconds are
// dropped, and the texts are not shifted to local time.
TEST(FatDateTimeTextTest, FiletimesWithoutZoneShift) {
  struct Case {
    std::uint64_t filetime;
    const char* date;
    const char* time;
  };
  const Case cases[] = {
      {0, "01-JAN-1601", "00:00:00"},
      {116444736000000000ull, "01-JAN-1970", "00:00:00"},
      {129465672300000000ull, "06-APR-2011", "12:40:30"},
      {132274943999999999ull, "29-FEB-2020", "23:59:59"},
      {132905664000000000ull, "01-MAR-2022", "00:00:00"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(filetimeDateText(c.filetime), c.date) << c.filetime;
    EXPECT_EQ(filetimeTimeText(c.filetime), c.time) << c.filetime;
  }
}

TEST(DeletedMarkTest, FirstByteBecomesUnderscore) {
  EXPECT_EQ(withDeletedMark("\xE5HOTO.JPG"), "_HOTO.JPG");
  EXPECT_EQ(withDeletedMark(""), "");
}

// Only the text after the last dot counts ("a.tar.gz" uses "gz"). An extension matches only as it
// is spelled in the table: "JPG" and "jpg" match but "Jpg" falls back to "File". A name with no
// dot, or with nothing after its dot, is "File".
TEST(FileTypeDescriptionTest, ExactExtensionMatch) {
  struct Case {
    const char* name;
    const char* type;
  };
  const Case cases[] = {
      {"IMG_0001.JPG", "Image File"},
      {"photo.jpg", "Image File"},
      {"photo.Jpg", "File"},
      {"photo.JPEG", "Image File"},
      {"report.docx", "Microsoft Word File"},
      {"report.Docx", "File"},
      {"slides.PPSX", "Microsoft Power Point File"},
      {"run.bat", "Executable file"},
      {"run.Bat", "File"},
      {"a.tar.gz", "Winzip File"},
      {"page.xhtml", "Web file"},
      {"help.chm", "Help File"},
      {"song.m4a", "Sound file"},
      {"clip.3g2", "Video File"},
      {"main.c", "C++ file"},
      {"main.h", "Header file"},
      {"old.GHO", "Backup File"},
      {"card.vcf", "vCard File"},
      {"card.Vcf", "File"},
      {"me.contact", "Contact File"},
      {"me.CONTACT", "Contact File"},
      {"notes.LOG", "Text file"},
      {"data.DAT", "Data File"},
      {"README", "File"},
      {"trailing.", "File"},
      {".jpg", "Image File"},
      {"", "File"},
  };
  for (const auto& c : cases) EXPECT_EQ(fileTypeDescription(c.name), c.type) << c.name;
}

using test::FixedClock;

TEST(MiscellaneousFolderTest, ListShowsTodayAndNodeCarriesScanStart) {
  // The list date writes the month as "Dec", not in the capitals that fatDateText uses.
  EXPECT_EQ(miscellaneousListDate(FixedClock({2026, 12, 5, 9, 0, 0})), "05-Dec-2026");
  EXPECT_EQ(miscellaneousListDate(FixedClock({2027, 1, 31, 9, 0, 0})), "31-Jan-2027");
  // Whole seconds would carry into the minutes: 10:20:45 must not read 10:21:26.
  const LocalDateTime start{2026, 12, 5, 10, 20, 45};
  // FAT time keeps seconds only in two-second steps, so 45 seconds is stored as 44.
  EXPECT_EQ(fatTimeText(packFatTime(start)), "10:20:44");
  const FolderToAdd misc = miscellaneousFolder(start);
  EXPECT_EQ(misc.name, "QVX_Miscellaneous");
  EXPECT_EQ(misc.self, 0x0FFFFFFFu);
  // Date 0 makes fatDateText show "00-ERR-1980" for this folder.
  EXPECT_EQ(misc.date, 0u);
  EXPECT_EQ(misc.time, packFatTime(start));
}

}  // namespace
}  // namespace quendrix::fsrecovery
