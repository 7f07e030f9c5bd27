/*
 * Tests how carved-file naming continues after files left in the destination by an earlier search.
 * Each case plants earlier files in a fresh temporary folder and builds a PhotoNamer or a
 * FileTypeNamer with a limit of two files per folder. It then begins a pass and asks for the name
 * of one ".jpg" record. The expected folder and name show the next number, the folder suffix and
 * which earlier names count. A second test checks that hasEarlierResults needs an actual file, not
 * just folders.
 */
#include "carving/earlier_results.hpp"

#include <gtest/gtest.h>

#include "carving/carved_namer.hpp"
#include "support/temp_dir.hpp"

namespace quendrix::carving {
namespace {

// Builds a record that carries only an extension, which is the input each prepare call below
// receives.
FileType1 rec(const std::string& extension) {
  FileType1 r;
  r.extension = extension;
  return r;
}

// A search into a destination that already holds an earlier search's files goes on after
// them, in each pass and in the numbered folders, and keeps each folder under its limit.
TEST(EarlierResultsTest, NewNamesFollowAnEarlierSearchsFiles) {
  struct Case {
    const char* what;
    bool photo;
    PassKind pass;
    std::vector<const char*> earlier;  // relative to the pass folder
    const char* first;                 // folder/name of the new search's first file
  } cases[] = {
      {"photo general",
       true,
       PassKind::General,
       {"jpg/GNDR00001.jpg", "png/GNDR00002.png"},
       "jpg/GNDR00003.jpg"},
      {"photo thorough",
       true,
       PassKind::Omitted,
       {"jpg/THDR00009.jpg", "png/GNDR00100.png"},
       "jpg/THDR00010.jpg"},
      {"photo full folder",
       true,
       PassKind::General,
       {"jpg/GNDR00001.jpg", "jpg/GNDR00002.jpg", "jpg_001/GNDR00003_001.jpg",
        "jpg_001/GNDR00004_001.jpg"},
       "jpg_002/GNDR00005_002.jpg"},
      {"photo numbered folder",
       true,
       PassKind::General,
       {"jpg/GNDR00001.jpg", "jpg/GNDR00002.jpg", "jpg_001/GNDR00003_001.jpg"},
       "jpg_001/GNDR00004_001.jpg"},
      {"video general",
       false,
       PassKind::General,
       {"JPG/JPG00004.JPG", "PNG/PNG00050.PNG"},
       "JPG/JPG00005.JPG"},
      {"video thorough",
       false,
       PassKind::Omitted,
       {"JPG_001/JPG00012_001.JPG"},
       "JPG_001/JPG00013_001.JPG"},
      {"any folder's photos",
       true,
       PassKind::General,
       {"jpg/notes.txt", "jpgx/GNDR00090.jpg"},
       "jpg/GNDR00091.jpg"},
      {"other names",
       false,
       PassKind::General,
       {"JPG/JPGX00090.JPG", "JPG_01x/JPG00090.JPG", "JPEG/JPG00091.JPEG"},
       "JPG/JPG00001.JPG"},
  };
  // Each case gets its own temporary folder, so earlier files from one case cannot affect the
  // next.
  for (const auto& c : cases) {
    test::TempDir dir;
    for (const char* name : c.earlier) {
      std::filesystem::create_directories((dir / name).parent_path());
      test::writeFile(dir / name, "earlier");
    }
    ExtensionTable table;
    // Photo namers get lowercase extensions and file-type namers get uppercase ones, matching the
    // folder and name case in the expectations.
    table.add(c.photo ? "jpg" : "JPG");
    table.add(c.photo ? "png" : "PNG");
    std::unique_ptr<CarvedNamer> namer;
    if (c.photo) {
      // With a limit of 2, in "photo full folder" jpg and jpg_001 are both full, so the fifth file
      // goes to jpg_002 as GNDR00005_002.jpg.
      namer = std::make_unique<PhotoNamer>(table, /*filesPerFolder=*/2);
    } else {
      namer = std::make_unique<FileTypeNamer>(table, /*filesPerFolder=*/2);
    }
    // The pass is set before naming; the photo cases expect GNDR names under General and THDR
    // names under Omitted.
    namer->beginPass(c.pass);
    const auto choice = namer->prepare(rec(".jpg"), dir.path());
    EXPECT_EQ(choice.folder / choice.name, dir / c.first) << c.what;
  }
}

TEST(EarlierResultsTest, OnlyFilesCountAsEarlierResults) {
  test::TempDir dir;
  std::filesystem::create_directories(dir / "General" / "jpg");
  // A tree of empty folders and a path that does not exist both report no earlier results.
  EXPECT_FALSE(hasEarlierResults(dir.path()));
  EXPECT_FALSE(hasEarlierResults(dir / "missing"));
  test::writeFile(dir / "General" / "jpg" / "GNDR00001.jpg", "x");
  EXPECT_TRUE(hasEarlierResults(dir.path()));
}

}  // namespace
}  // namespace quendrix::carving
