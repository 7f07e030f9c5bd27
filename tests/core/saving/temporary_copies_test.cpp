/*
 * Tests the temporary copies of recovered files. temporaryCopyName builds a numbered name that
 * keeps only the extension. writeTemporaryCopy extracts a row into the next such name inside the
 * folder a TemporaryCopies holds, and destroying that object deletes the copies it handed out
 * while leaving other files in the folder alone.
 */
#include "saving/temporary_copies.hpp"

#include <gtest/gtest.h>

#include "core/saving/memory_destination.hpp"

namespace quendrix::saving {
namespace {

// Writes "data" for every file, or fails to open.
class OneBlockExtractor final : public FileExtractor {
 public:
  bool fail = false;
  ExtractResult extract(const fsrecovery::FileListRow&, FileTarget& target,
                        const ExtractionControl&) override {
    if (target.open() != FileTarget::OpenResult::Opened) return ExtractResult::WriteFailed;
    const std::string bytes = "data";
    // With fail set the write is not attempted, yet the target is still closed.
    const bool ok = !fail && target.write(std::as_bytes(std::span(bytes)));
    target.close();
    return ok ? ExtractResult::Complete : ExtractResult::WriteFailed;
  }
};

TEST(TemporaryCopiesTest, NamesTakeANumberAndTheExtension) {
  struct Case {
    unsigned number;
    std::string name;
    std::string copy;
  };
  // The number follows a fixed prefix and only the text after the last dot is kept, case and all:
  // "archive.tar.GZ" keeps "GZ", a name with no dot gives a bare trailing dot, and "/" in the
  // extension becomes "_".
  const std::vector<Case> cases{
      {0, "photo.jpg", "QVXC0.jpg"},
      {12, "archive.tar.GZ", "QVXC12.GZ"},
      {3, "README", "QVXC3."},
      {4, "odd.a/b", "QVXC4.a_b"},
  };
  for (const auto& c : cases) EXPECT_EQ(temporaryCopyName(c.number, c.name), c.copy);
}

TEST(TemporaryCopiesTest, CopiesAreWrittenAndDeletedAtTheEnd) {
  test::MemoryDestination fs;
  fs.folders.insert("/tmp");
  // A file that is not one of the copies, which must survive destruction of the copies object.
  fs.files["/tmp/QVXC0.jpg"] = "someone else's";
  test::ScriptedDecisions decisions;
  std::atomic<bool> stop{false};
  OneBlockExtractor extractor;
  fsrecovery::FileListRow row;
  row.name = "photo.jpg";
  row.size = 4;
  {
    TemporaryCopies copies(fs, "/tmp/");
    const auto first = writeTemporaryCopy(row, extractor, copies, fs, decisions, stop);
    const auto second = writeTemporaryCopy(row, extractor, copies, fs, decisions, stop);
    // The first copy is numbered 1, and the file already named QVXC0.jpg is left in place.
    EXPECT_EQ(first, "/tmp/QVXC1.jpg");
    EXPECT_EQ(second, "/tmp/QVXC2.jpg");
    EXPECT_EQ(fs.files["/tmp/QVXC1.jpg"], "data");
    // A copy that could not be written whole is not handed out, nor left behind.
    extractor.fail = true;
    fs.spaceLeft = 0;
    EXPECT_EQ(writeTemporaryCopy(row, extractor, copies, fs, decisions, stop), std::nullopt);
    EXPECT_FALSE(fs.files.contains("/tmp/QVXC3.jpg"));
  }
  EXPECT_FALSE(fs.files.contains("/tmp/QVXC1.jpg"));
  EXPECT_FALSE(fs.files.contains("/tmp/QVXC2.jpg"));
  EXPECT_EQ(fs.files["/tmp/QVXC0.jpg"], "someone else's");
}

}  // namespace
}  // namespace quendrix::saving
