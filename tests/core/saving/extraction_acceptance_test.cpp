// Files extracted from the public forensic images and from a volume made by mkntfs and
// ntfs-3g, through the Basic Search listing, compared with what their makers put there.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "saving/make_file_extractor.hpp"
#include "support/basic_scan.hpp"
#include "support/md5_text.hpp"
#include "support/memory_file_target.hpp"
#include "support/patched_image.hpp"
#include "support/require_fixture.hpp"
#include "support/test_paths.hpp"

namespace quendrix::saving {
namespace {

struct Expected {
  const char* folder;
  const char* name;
  std::uint64_t size;
  std::string md5;
};

// Scans the image, extracts every expected file and checks it; the image stays as it was.
void extractAndCompare(const std::filesystem::path& image, const std::string& type,
                       const std::vector<Expected>& files) {
  const std::string before = test::md5OfFile(image);
  test::PatchedImage opener(image);
  const std::uint64_t sectors = std::filesystem::file_size(image) / 512;
  test::BasicScan scan(opener, 0, sectors, type);
  ASSERT_EQ(scan.outcome.result, fsrecovery::BasicSearchOutcome::Result::Completed);
  auto extractor = makeFileExtractor(*scan.volume, scan.outcome.params);
  ASSERT_NE(extractor, nullptr);
  for (const auto& f : files) {
    SCOPED_TRACE(std::string(f.folder) + "/" + f.name);
    const auto row = scan.file(f.folder, f.name);
    ASSERT_TRUE(row.has_value());
    EXPECT_EQ(row->size, f.size);
    test::MemoryFileTarget target;
    EXPECT_EQ(extractor->extract(*row, target, {}), ExtractResult::Complete);
    EXPECT_EQ(target.bytes.size(), f.size);
    EXPECT_EQ(test::md5Hex(target.bytes), f.md5);
  }
  EXPECT_EQ(test::md5OfFile(image), before);
}

TEST(ExtractionDftt, UndeleteFat) {
  const auto img = test::dfttDir() / "6-undel-fat" / "6-undel-fat" / "6-fat-undel.dd";
  QUENDRIX_REQUIRE_FIXTURE(img);
  // The deleted names lose their first letter. The fragmented files give the digests the key
  // predicts for reading consecutive clusters from the first.
  extractAndCompare(img, "FAT16",
                    {{"Root", "_ing.dat", 780, "59b20779f69ff9f0ac5fcd2c38835a79"},
                     {"Root", "_ult1.dat", 3801, "ffd27bd782bdce67750b6b9ee069d2ef"},
                     {"Root/_IR1", "mult2.dat", 1715, "59cf0e9cd107bc1e75afb7374f6e05bb"},
                     {"Root", "_rag1.dat", 1584, "c4f3b9a0f17d464f4fc61b94ecf6cc21"},
                     {"Root", "_rag2.dat", 3873, "965370acfa85aa7e26ab04bbd45cdcae"},
                     {"Root/_IR1/DIR2", "frag3.dat", 2027, "a7a14ac62f79fdea4056ed5e8bcf97ef"}});
}

TEST(ExtractionDftt, UndeleteNtfs) {
  const auto img = test::dfttDir() / "7-undel-ntfs" / "7-undel-ntfs" / "7-ntfs-undel.dd";
  QUENDRIX_REQUIRE_FIXTURE(img);
  extractAndCompare(img, "NTFS",
                    {{"Root", "res1.dat", 101, "9036637712b491904cd0bfbdbe648453"},
                     {"Root", "sing1.dat", 780, "59b20779f69ff9f0ac5fcd2c38835a79"},
                     {"Root", "mult1.dat", 3801, "ffd27bd782bdce67750b6b9ee069d2ef"},
                     {"Root", "frag1.dat", 1584, "7a3bc5b763bef201202108f4ba128149"},
                     {"Root", "frag2.dat", 3873, "0e80ab84ef0087e60dfc67b88a1cf13e"},
                     {"Root/dir1", "mult2.dat", 1715, "59cf0e9cd107bc1e75afb7374f6e05bb"},
                     {"Root/dir1/dir2", "frag3.dat", 2027, "21121699487f3fbbdb9a4b3391b6d3e0"}});
}

TEST(ExtractionNtfs3g, FilesAsWrittenThroughNtfs3g) {
  const auto dir = test::fixtureDir() / "ntfs";
  if (std::filesystem::exists(dir / "fuse-unavailable")) GTEST_SKIP() << "no FUSE to fill it";
  QUENDRIX_REQUIRE_FIXTURE(dir / "tree.img");
  extractAndCompare(dir / "tree.img", "NTFS",
                    {{"Root/docs", "report.pdf", 5000, test::md5Hex(std::string(5000, 'r'))},
                     {"Root/photos", "p1.jpg", 20000, test::md5Hex(std::string(20000, 'p'))},
                     {"Root", "readme.txt", 8, test::md5Hex("read me\n")}});
}

// A row found in an index buffer points at the buffer, not at a record: the file is read from
// the record its entry names, and a name the buffer does not hold writes nothing.
TEST(ExtractionNtfs3g, IndexBufferRowsAreReadFromTheirEntrysRecord) {
  const auto dir = test::fixtureDir() / "ntfs";
  if (std::filesystem::exists(dir / "fuse-unavailable")) GTEST_SKIP() << "no FUSE to fill it";
  const auto img = dir / "tree.img";
  QUENDRIX_REQUIRE_FIXTURE(img);
  test::PatchedImage opener(img);
  const std::uint64_t sectors = std::filesystem::file_size(img) / 512;
  test::BasicScan scan(opener, 0, sectors, "NTFS");
  ASSERT_EQ(scan.outcome.result, fsrecovery::BasicSearchOutcome::Result::Completed);
  auto extractor = makeFileExtractor(*scan.volume, scan.outcome.params);

  // The root folder's index buffers: the ones whose entries name readme.txt.
  std::ifstream in(img, std::ios::binary);
  std::vector<char> sector(512);
  int found = 0;
  for (std::uint64_t s = 0; s < sectors && in.read(sector.data(), 512); ++s) {
    if (std::string_view(sector.data(), 4) != "INDX") continue;
    fsrecovery::FileListRow row;
    row.name = "readme.txt";
    row.size = 8;
    row.selfCluster = s;
    test::MemoryFileTarget target;
    const auto result = extractor->extract(row, target, {});
    if (result == ExtractResult::NotWritten) continue;
    EXPECT_EQ(result, ExtractResult::Complete);
    EXPECT_EQ(target.bytes, "read me\n");
    ++found;

    row.name = "not there.txt";
    test::MemoryFileTarget none;
    EXPECT_EQ(extractor->extract(row, none, {}), ExtractResult::NotWritten);
    EXPECT_EQ(none.opens + none.empties, 0);
  }
  EXPECT_GE(found, 1);
}

}  // namespace
}  // namespace quendrix::saving
