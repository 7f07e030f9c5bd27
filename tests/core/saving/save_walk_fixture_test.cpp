/*
 * Runs the saver over real FAT16, FAT32 and NTFS images instead of fakes. SetUp searches the whole
 * image to build the folder tree, opens the volume and picks the listing and folder-file source
 * for its type. It then reads the children of every tree item, so listing rows exist. One test
 * checks that saving the whole tree writes exactly the files the listing shows, at the paths the
 * tree gives them; the other checks that counting one folder matches what saving it writes.
 * SizeExtractor fills each file with its name's first letter.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>

#include "core/saving/memory_destination.hpp"
#include "fsrecovery/basic_search.hpp"
#include "fsrecovery/fat_listing.hpp"
#include "fsrecovery/ntfs_listing.hpp"
#include "fsrecovery/tree_text.hpp"
#include "saving/recovered_data_saver.hpp"
#include "support/fixed_clock.hpp"
#include "support/patched_image.hpp"
#include "support/reporters.hpp"
#include "support/require_fixture.hpp"
#include "support/test_paths.hpp"

namespace quendrix::saving {
namespace {

using fsrecovery::ItemId;

// Writes the row's size in bytes of its first letter, so that what lands where can be told.
class SizeExtractor final : public FileExtractor {
 public:
  ExtractResult extract(const fsrecovery::FileListRow& file, FileTarget& target,
                        const ExtractionControl& control) override {
    // Any open result other than Opened is reported as Skipped.
    if (target.open() != FileTarget::OpenResult::Opened) return ExtractResult::Skipped;
    // A row with an empty name is filled with '?' instead.
    const std::string bytes(file.size, file.name.empty() ? '?' : file.name[0]);
    // Stop is polled once, before the single whole-file write.
    if (control.stopSaving->load()) {
      target.close();
      return ExtractResult::Stopped;
    }
    const bool ok = target.write(std::as_bytes(std::span(bytes)));
    target.close();
    return ok ? ExtractResult::Complete : ExtractResult::WriteFailed;
  }
};

struct WalkImage {
  const char* file;  // under the fixture folder
  const char* type;
  // Written as a tree path such as "Root/Photos" and looked up with findByPath.
  const char* folder;     // a folder to save alone
  std::uint64_t folders;  // it and the folders below it
  const char* inside;     // a file it holds, as saved
};

class SaveWalkFixture : public ::testing::TestWithParam<WalkImage> {
 protected:
  void SetUp() override {
    // A marker file in the NTFS fixture folder means the NTFS image could not be filled, so those
    // cases skip instead of failing.
    if (ntfs() && std::filesystem::exists(test::fixtureDir() / "ntfs" / "fuse-unavailable")) {
      GTEST_SKIP() << "FUSE cannot mount here: no filled NTFS fixture";
    }
    QUENDRIX_REQUIRE_FIXTURE(path());
    image = std::make_unique<test::PatchedImage>(path());
    // Whole 512-byte sectors; any trailing partial sector is left out of the search.
    const std::uint64_t sectors = std::filesystem::file_size(path()) / 512;
    fsrecovery::BasicSearch search(*image, model, dirNames, clock, reporter);
    NullProgressSink progress;
    outcome = search.run({"image", 0, sectors, GetParam().type}, progress, {});
    // A fatal assertion, because the volume and listings below need the parameters of a completed
    // search.
    ASSERT_EQ(outcome.result, fsrecovery::BasicSearchOutcome::Result::Completed);
    volume = storage::Volume::open(*image, "image", 0, sectors);
    if (ntfs()) {
      listing = std::make_unique<fsrecovery::NtfsListing>(model, clock);
      files = std::make_unique<NtfsFolderFiles>(model.ntfsEntries(), *volume, outcome.params);
    } else {
      listing = std::make_unique<fsrecovery::FatListing>(*volume, outcome.params, model, clock);
      files = std::make_unique<FatFolderFiles>(*volume, outcome.params);
    }
    // Collects every tree item, descending into all of them; the list holds one more item than the
    // saver counts as folders.
    model.tree().walk(fsrecovery::kNoItem, [&](ItemId item, int) {
      items.push_back(item);
      return fsrecovery::WalkStep::Descend;
    });
    // The listings only have rows for items whose children were read.
    for (auto item : items) listing->readChildren(item);
    fs.folders.insert("/dest");
  }
  bool ntfs() const { return std::string(GetParam().type) == "NTFS"; }
  std::filesystem::path path() const { return test::fixtureDir() / GetParam().file; }

  // Every file the listing shows, as destination paths.
  std::vector<std::string> listedFiles() {
    std::vector<std::string> out;
    for (auto item : items) {
      std::string folder = "/dest";
      const auto texts = model.tree().pathTexts(item);
      // texts[0] is the top-level tree item, which maps to "/dest" itself, so only the names after
      // it are added.
      for (std::size_t i = 1; i < texts.size(); ++i) folder += "/" + texts[i];
      for (const auto& row : listing->populate(item)) {
        // Rows without a tree item are files; rows that link to a tree item are folders and are
        // left out.
        if (row.treeItem == fsrecovery::kNoItem) out.push_back(folder + "/" + row.name);
      }
    }
    // Sorted so it can be compared with the paths taken from fs.files in iteration order.
    std::sort(out.begin(), out.end());
    return out;
  }

  std::unique_ptr<test::PatchedImage> image;
  fsrecovery::RecoveredItemModel model;
  fsrecovery::DirNameCounter dirNames;
  test::FixedClock clock{{2026, 12, 5, 10, 20, 44}};
  test::RecordingReporter reporter;
  fsrecovery::BasicSearchOutcome outcome;
  std::unique_ptr<storage::Volume> volume;
  std::unique_ptr<fsrecovery::FolderListing> listing;
  std::unique_ptr<FolderFileSource> files;
  std::vector<ItemId> items;
  test::MemoryDestination fs;
  test::ScriptedDecisions decisions;
  std::atomic<bool> stop{false};
  std::atomic<bool> skip{false};
};

TEST_P(SaveWalkFixture, SavesEveryListedFileWhereTheTreeShowsIt) {
  model.tree().setChecked(model.tree().firstTopLevel(), true);
  FileSystemSwitch switcher;
  SizeExtractor extractor;
  DestinationRules rules(fs, decisions, "/dest", stop);
  RecoveredDataSaver saver(model, *files, switcher, extractor, rules, skip);
  const auto result = saver.save(SaveScope::Tree, {});
  EXPECT_EQ(result.result, SaveOutcome::Result::Completed);
  const auto expected = listedFiles();
  std::vector<std::string> written;
  for (const auto& [path, bytes] : fs.files) written.push_back(path);
  EXPECT_EQ(written, expected);
  EXPECT_EQ(result.totals.totalFiles, expected.size());
  EXPECT_EQ(result.totals.filesProcessed, result.totals.totalFiles);
  EXPECT_EQ(result.totals.filesSaved, result.totals.totalFiles);
  EXPECT_EQ(result.totals.foldersProcessed, result.totals.totalFolders);
  // Every folder below the top-level item is counted, which is one fewer than the items walked.
  EXPECT_EQ(result.totals.totalFolders, items.size() - 1);
  // The date of the directory entry or record: the fixture was written after 2020.
  for (const auto& [path, seconds] : fs.times) EXPECT_GT(seconds, 1577836800) << path;
  // Every saved file also received a time.
  EXPECT_EQ(fs.times.size(), fs.files.size());
}

TEST_P(SaveWalkFixture, CountOfOneFolderIsWhatItsSaveWrites) {
  const ItemId folder = model.tree().findByPath(GetParam().folder);
  ASSERT_NE(folder, fsrecovery::kNoItem);
  model.tree().setChecked(folder, true);
  FileSystemSwitch switcher;
  SizeExtractor extractor;
  DestinationRules rules(fs, decisions, "/dest", stop);
  RecoveredDataSaver saver(model, *files, switcher, extractor, rules, skip);
  // Counting goes first on the same saver, so the count is compared with the save that follows.
  const auto counted = saver.count(SaveScope::Tree, {});
  const auto result = saver.save(SaveScope::Tree, {});
  EXPECT_EQ(counted.totalFiles, result.totals.filesSaved);
  // The folder itself plus those below it: for FAT, Photos, Holiday 2024 and Day Two make 3.
  EXPECT_EQ(counted.totalFolders, GetParam().folders);
  EXPECT_TRUE(fs.files.contains(GetParam().inside)) << ::testing::PrintToString(fs.below("/dest"));
  // "Root" is partial: none of the root directory's files.
  for (const auto& [path, bytes] : fs.files) {
    // A path such as "/dest/NOTES.TXT" has no '/' after the "/dest/" prefix and would fail here.
    EXPECT_NE(path.find('/', std::string("/dest/").size()), std::string::npos) << path;
  }
}

// Both FAT images hold the same folders, so they share the folder to save and the file expected
// inside it.
INSTANTIATE_TEST_SUITE_P(Images, SaveWalkFixture,
                         ::testing::Values(WalkImage{"fat/fat16.img", "FAT16", "Root/Photos", 3,
                                                     "/dest/Photos/Holiday 2024/Day Two/NOTES.TXT"},
                                           WalkImage{"fat/fat32.img", "FAT32", "Root/Photos", 3,
                                                     "/dest/Photos/Holiday 2024/Day Two/NOTES.TXT"},
                                           WalkImage{"ntfs/tree.img", "NTFS", "Root/docs", 2,
                                                     "/dest/docs/sub/b.jpg"}));

}  // namespace
}  // namespace quendrix::saving
