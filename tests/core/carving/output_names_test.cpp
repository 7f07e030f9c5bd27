/*
 * Tests how carved files are named and filed. `carvedFileName` pads the running number,
 * `nextFolderName` and `folderSuffix` step from a full folder to numbered siblings, and the path
 * helpers rebuild where a name was stored. `PhotoNamer` and `FileTypeNamer` hand out names against
 * an `ExtensionTable`, whose rows keep each type's folder fill count and last number. `beginPass`
 * picks the pass, its prefix and fresh folders, and the `FileTypeNamer` tests call `opened()`
 * after each `prepare`. `giveBack` returns a ticket's number only while nothing later has been
 * numbered in the same scope.
 */
#include "carving/output_names.hpp"

#include <gtest/gtest.h>

#include "carving/carved_namer.hpp"

namespace quendrix::carving {
namespace {

// The namers here are given only an extension, written with its leading dot and in the case a
// signature record would carry.
FileType1 rec(const std::string& extension) {
  FileType1 r;
  r.extension = extension;
  return r;
}

// Numbers below 10000 get leading zeros up to five digits, and wider numbers are kept whole:
// 123456 gives GNDR123456. A suffix goes between the number and the extension.
TEST(OutputNamesTest, FileNamesArePaddedToFiveDigits) {
  struct Case {
    const char* prefix;
    std::uint64_t number;
    const char* suffix;
    const char* ext;
    const char* name;
  } cases[] = {
      {"GNDR", 1, "", "jpg", "GNDR00001.jpg"},
      {"GNDR", 99, "", "png", "GNDR00099.png"},
      {"THDR", 9999, "", "jpg", "THDR09999.jpg"},
      {"GNDR", 10000, "", "jpg", "GNDR10000.jpg"},
      {"GNDR", 123456, "", "jpg", "GNDR123456.jpg"},
      {"GNDR", 50001, "_001", "jpg", "GNDR50001_001.jpg"},
      {"MP4", 1, "", "MP4", "MP400001.MP4"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(carvedFileName(c.prefix, c.number, c.suffix, c.ext), c.name);
  }
}

// The folder counter is three digits wide but not capped, so jpg_999 is followed by jpg_1000.
// `folderSuffix` gives the part after the base name, which is empty for the base folder itself.
TEST(OutputNamesTest, FullFoldersAreFollowedByNumberedOnes) {
  struct Case {
    const char* current;
    const char* next;
  } cases[] = {{"jpg", "jpg_001"},
               {"jpg_001", "jpg_002"},
               {"jpg_009", "jpg_010"},
               {"jpg_099", "jpg_100"},
               {"jpg_999", "jpg_1000"}};
  for (const auto& c : cases) EXPECT_EQ(nextFolderName("jpg", c.current), c.next);
  EXPECT_EQ(folderSuffix("jpg_002"), "_002");
  EXPECT_EQ(folderSuffix("jpg"), "");
}

// The prefix picks the pass folder (GNDR gives General, THDR gives Omitted) and the name's suffix
// picks the numbered folder, whose base is the extension as written in the name. A name with
// neither prefix gives an empty path.
TEST(OutputNamesTest, PhotoPathIsRebuiltFromTheName) {
  const std::filesystem::path dest = "/media/out";
  EXPECT_EQ(photoPathFromName(dest, "GNDR00001.jpg"),
            "/media/out/Quendrix (Photo and Video)/Photo Search/General/jpg/GNDR00001.jpg");
  EXPECT_EQ(photoPathFromName(dest, "THDR50001_001.JPG"),
            "/media/out/Quendrix (Photo and Video)/Photo Search/Omitted/JPG_001/THDR50001_001.JPG");
  EXPECT_EQ(photoPathFromName(dest, "IMG_0001.jpg"), "");
  EXPECT_EQ(fileTypePathFromName(dest, "Video", PassKind::Omitted, "MP400007.MP4"),
            "/media/out/Quendrix (Photo and Video)/Video Search/Omitted/MP4/MP400007.MP4");
}

// Numbers run over every type within one pass: the png takes 00002, so the second jpg gets 00003.
// Folder names follow the table row and file extensions follow the record.
TEST(PhotoNamerTest, OneNumberPerPassOverAllTypesAndTheCaseOfTheFile) {
  ExtensionTable table;
  for (const char* e : {"jpg", "png", "CR2"}) table.addDistinct(e);
  PhotoNamer namer(table);
  const std::filesystem::path root = "/r/General";
  namer.beginPass(PassKind::General);
  auto a = namer.prepare(rec(".jpg"), root);
  auto b = namer.prepare(rec(".png"), root);
  auto c = namer.prepare(rec(".jpg"), root);
  auto d = namer.prepare(rec(".CR2"), root);
  EXPECT_EQ(a.folder / a.name, "/r/General/jpg/GNDR00001.jpg");
  EXPECT_EQ(b.folder / b.name, "/r/General/png/GNDR00002.png");
  EXPECT_EQ(c.folder / c.name, "/r/General/jpg/GNDR00003.jpg");
  EXPECT_EQ(d.folder / d.name, "/r/General/CR2/GNDR00004.CR2");
  // `nextName` gives the name the following file would get, here with the extension last used.
  EXPECT_EQ(namer.nextName(), "GNDR00005.CR2");  // after access denied

  // A new pass starts numbering again at 1 under THDR.
  namer.beginPass(PassKind::Omitted);
  auto e = namer.prepare(rec(".png"), "/r/Omitted");
  EXPECT_EQ(e.folder / e.name, "/r/Omitted/png/THDR00001.png");
  // The png row's count is 1 although a General png was filed, so the folder fill counts were
  // reset by `beginPass`.
  EXPECT_EQ(table.findByPrefix("png")->count, 1u);
}

// With a limit of 3, the fourth file opens jpg_001 and its name carries _001 as well; the seventh
// opens jpg_002.
TEST(PhotoNamerTest, FolderLimitStartsNumberedFolders) {
  ExtensionTable table;
  table.addDistinct("jpg");
  PhotoNamer namer(table, /*filesPerFolder=*/3);
  namer.beginPass(PassKind::General);
  std::vector<std::string> got;
  for (int i = 0; i < 7; ++i) {
    auto c = namer.prepare(rec(".jpg"), "G");
    got.push_back((c.folder / c.name).string());
  }
  EXPECT_EQ(got[2], "G/jpg/GNDR00003.jpg");  // the last that fits
  EXPECT_EQ(got[3], "G/jpg_001/GNDR00004_001.jpg");
  EXPECT_EQ(got[5], "G/jpg_001/GNDR00006_001.jpg");
  EXPECT_EQ(got[6], "G/jpg_002/GNDR00007_002.jpg");
  // The new pass goes back to the base folder and to number 1.
  namer.beginPass(PassKind::Omitted);
  auto again = namer.prepare(rec(".jpg"), "O");
  EXPECT_EQ(again.folder / again.name, "O/jpg/THDR00001.jpg");
}

TEST(PhotoNamerTest, DefaultLimitIsFiftyThousand) {
  ExtensionTable table;
  table.addDistinct("jpg");
  // A count of 49999 leaves room for exactly one more file in the base folder under the default
  // limit.
  table.rows()[0].count = 49999;
  PhotoNamer namer(table);
  auto fits = namer.prepare(rec(".jpg"), "G");
  auto next = namer.prepare(rec(".jpg"), "G");
  EXPECT_EQ(fits.folder, "G/jpg");
  EXPECT_EQ(next.folder, "G/jpg_001");
}

// An extension joins an existing row when that row's extension starts with it, ignoring case. tif
// matches tiff and jp matches JPG; png is not a prefix match for pngx, so pngx gets its own row.
TEST(ExtensionTableTest, RowsAreFoundByPrefixWithoutRegardToCase) {
  ExtensionTable table;
  for (const char* e : {"tiff", "tif", "JPG", "jpg", "jp", "png", "pngx"}) table.addDistinct(e);
  std::vector<std::string> rows;
  for (const auto& r : table.rows()) rows.push_back(r.extension);
  // tif shares the tiff row, jpg and jp share the JPG row; pngx comes after png: own row.
  EXPECT_EQ(rows, (std::vector<std::string>{"tiff", "JPG", "png", "pngx"}));

  // Order matters: tif is added first, and tiff is not a prefix of tif, so there are two rows.
  ExtensionTable other;
  for (const char* e : {"tif", "tiff"}) other.addDistinct(e);
  EXPECT_EQ(other.rows().size(), 2u);
}

// Unlike Photo, numbers here are kept per type and go on across passes, while folder fill starts
// again. The Omitted MP4 is therefore back in MP4 but numbered 4. Extensions match rows regardless
// of case, and files take the row's spelling.
TEST(FileTypeNamerTest, NumbersGoOnThroughBothPassesFoldersStartAgain) {
  ExtensionTable rows;
  rows.add("MP4");
  rows.add("MOV");
  FileTypeNamer namer(rows, /*filesPerFolder=*/2);
  namer.beginPass(PassKind::General);
  std::vector<std::string> got;
  auto take = [&](const char* ext, const char* root) {
    auto c = namer.prepare(rec(ext), root);
    namer.opened();
    got.push_back((c.folder / c.name).string());
  };
  take(".mp4", "G");
  take(".mov", "G");
  take(".MP4", "G");
  take(".mp4", "G");
  namer.beginPass(PassKind::Omitted);
  take(".mp4", "O");
  EXPECT_EQ(got, (std::vector<std::string>{"G/MP4/MP400001.MP4", "G/MOV/MOV00001.MOV",
                                           "G/MP4/MP400002.MP4", "G/MP4_001/MP400003_001.MP4",
                                           "O/MP4/MP400004.MP4"}));
  // `lastFileNo` holds the last number given to the type over both passes.
  EXPECT_EQ(rows.findExact("MP4")->lastFileNo, 4u);
}

// A file not kept gives its number and folder place back when nothing was numbered after it:
// per pass over all types for Photo, per type for the others (so a ZIP dropped for the
// DOCX that started in the same sector frees its number although the DOCX came after it).
TEST(CarvedNamerTest, NumbersGivenBackLeaveNoGaps) {
  ExtensionTable table;
  table.addDistinct("jpg");
  PhotoNamer photo(table, /*filesPerFolder=*/2);
  photo.beginPass(PassKind::General);
  auto a = photo.prepare(rec(".jpg"), "G");
  auto b = photo.prepare(rec(".jpg"), "G");
  auto c = photo.prepare(rec(".jpg"), "G");  // the first of a new folder
  // c was number 3 and the first file in jpg_001. Giving it back frees both, so d gets the same
  // name.
  photo.giveBack(c.ticket);
  photo.giveBack(a.ticket);  // a later file holds a number: too late
  auto d = photo.prepare(rec(".jpg"), "G");
  EXPECT_EQ(d.folder / d.name, "G/jpg_001/GNDR00003_001.jpg");
  photo.giveBack(b.ticket);  // not the last any more
  auto e = photo.prepare(rec(".jpg"), "G");
  EXPECT_EQ(e.folder / e.name, "G/jpg_001/GNDR00004_001.jpg");

  // Numbering is per type here, so the DOCX taken after the ZIP does not stop the ZIP's number 1
  // from being freed and reused.
  ExtensionTable rows;
  rows.add("ZIP");
  rows.add("DOCX");
  FileTypeNamer named(rows);
  named.beginPass(PassKind::General);
  auto take = [&](const char* ext) {
    auto choice = named.prepare(rec(ext), "S");
    named.opened();
    return choice;
  };
  auto zip = take(".zip");
  auto docx = take(".docx");
  named.giveBack(zip.ticket);
  auto next = take(".zip");
  EXPECT_EQ(next.folder / next.name, "S/ZIP/ZIP00001.ZIP");
  EXPECT_EQ(docx.name, "DOCX00001.DOCX");
  EXPECT_EQ(rows.findExact("ZIP")->lastFileNo, 1u);
  EXPECT_EQ(rows.findExact("ZIP")->count, 1u);
  // Giving back the only DOCX returns its row's `lastFileNo` to 0.
  named.giveBack(docx.ticket);
  EXPECT_EQ(rows.findExact("DOCX")->lastFileNo, 0u);
  named.giveBack(zip.ticket);  // given back once already: nothing changes
  EXPECT_EQ(rows.findExact("ZIP")->lastFileNo, 1u);
}

}  // namespace
}  // namespace quendrix::carving
