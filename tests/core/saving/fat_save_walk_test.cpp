/*
 * Saves whole FAT fixture trees through RecoveredDataSaver and checks that the files land where
 * the recovered tree shows them. SetUp runs a Basic Search, opens a FatListing, walks the tree and
 * reads every folder's children. This makes the model hold every listed file before a save.
 * SizeExtractor replaces real extraction with bytes that can be checked cheaply. MemoryDestination
 * and ScriptedDecisions stand in for the output file system and the user's answers.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>

#include "core/saving/memory_destination.hpp"
#include "fsrecovery/basic_search.hpp"
#include "fsrecovery/fat_listing.hpp"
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
  // Fills the output with file.size copies of the name's first letter, or '?' for an empty name.
  // Any open answer other than Opened gives Skipped. control.stopSaving is dereferenced, so
  // callers must set it. An opened target is closed on every path.
  ExtractResult extract(const fsrecovery::FileListRow& file, FileTarget& target,
                        const ExtractionControl& control) override {
    if (target.open() != FileTarget::OpenResult::Opened) return ExtractResult::Skipped;
    const std::string bytes(file.size, file.name.empty() ? '?' : file.name[0]);
    if (control.stopSaving->load()) {
      target.close();
      return ExtractResult::Stopped;
    }
    const bool ok = target.write(std::as_bytes(std::span(bytes)));
    target.close();
    return ok ? ExtractResult::Complete : ExtractResult::WriteFailed;
  }
};

class FatSaveWalk : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    QUENDRIX_REQUIRE_FIXTURE(path());
    image = std::make_unique<test::PatchedImage>(path());
    const std::uint64_t sectors = std::filesystem::file_size(path()) / 512;
    const std::string type = std::string(GetParam()) == "fat32.img" ? "FAT32" : "FAT16";
    fsrecovery::BasicSearch search(*image, model, dirNames, clock, reporter);
    NullProgressSink progress;
    // The search must complete before a volume and listing are opened on the same image with the
    // parameters it found.
    outcome = search.run({"image", 0, sectors, type}, progress, {});
    ASSERT_EQ(outcome.result, fsrecovery::BasicSearchOutcome::Result::Completed);
    volume = storage::Volume::open(*image, "image", 0, sectors);
    listing = std::make_unique<fsrecovery::FatListing>(*volume, outcome.params, model, clock);
    // Collects every tree item first and reads their children only after the walk ends, so the
    // tree is not changed while it is being walked.
    model.tree().walk(fsrecovery::kNoItem, [&](ItemId item, int) {
      items.push_back(item);
      return fsrecovery::WalkStep::Descend;
    });
    for (auto item : items) listing->readChildren(item);
    fs.folders.insert("/dest");
  }
  std::filesystem::path path() const { return test::fixtureDir() / "fat" / GetParam(); }

  // Every file the listing shows, as destination paths.
  std::vector<std::string> listedFiles() {
    std::vector<std::string> out;
    for (auto item : items) {
      std::string folder = "/dest";
      const auto texts = model.tree().pathTexts(item);
      for (std::size_t i = 1; i < texts.size(); ++i) folder += "/" + texts[i];
      for (const auto& row : listing->populate(item)) {
        if (row.treeItem == fsrecovery::kNoItem) out.push_back(folder + "/" + row.name);
      }
    }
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
  std::unique_ptr<fsrecovery::FatListing> listing;
  std::vector<ItemId> items;
  test::MemoryDestination fs;
  test::ScriptedDecisions decisions;
  std::atomic<bool> stop{false};
  std::atomic<bool> skip{false};
};

TEST_P(FatSaveWalk, SavesEveryListedFileWhereTheTreeShowsIt) {
  model.tree().setChecked(model.tree().firstTopLevel(), true);
  FatFolderFiles files(*volume, outcome.params);
  FileSystemSwitch switcher;
  SizeExtractor extractor;
  DestinationRules rules(fs, decisions, "/dest", stop);
  RecoveredDataSaver saver(model, files, switcher, extractor, rules, skip);
  // Checking the top-level item and saving Tree scope saves everything. Each listed file must be
  // written exactly once at its tree path, and each written file must get a modified time.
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
  // The saver counts one folder fewer than the tree items walked.
  EXPECT_EQ(result.totals.totalFolders, items.size() - 1);
  // The date of the directory entry: the fixture was written after 2020.
  for (const auto& [path, seconds] : fs.times) EXPECT_GT(seconds, 1577836800) << path;
  EXPECT_EQ(fs.times.size(), fs.files.size());
}

TEST_P(FatSaveWalk, CountOfOneFolderIsWhatItsSaveWrites) {
  // Checking only Root/Photos must save that folder's subtree under /dest/Photos, with the Root
  // level dropped. It must not write files that sit directly in Root. count() run beforehand must
  // predict the number of files the save writes.
  const ItemId photos = model.tree().findByPath("Root/Photos");
  ASSERT_NE(photos, fsrecovery::kNoItem);
  model.tree().setChecked(photos, true);
  FatFolderFiles files(*volume, outcome.params);
  FileSystemSwitch switcher;
  SizeExtractor extractor;
  DestinationRules rules(fs, decisions, "/dest", stop);
  RecoveredDataSaver saver(model, files, switcher, extractor, rules, skip);
  const auto counted = saver.count(SaveScope::Tree, {});
  const auto result = saver.save(SaveScope::Tree, {});
  EXPECT_EQ(counted.totalFiles, result.totals.filesSaved);
  EXPECT_EQ(counted.totalFolders, 3U);
  EXPECT_TRUE(fs.files.contains("/dest/Photos/Holiday 2024/Day Two/NOTES.TXT"))
      << ::testing::PrintToString(fs.below("/dest"));
  EXPECT_FALSE(fs.files.contains("/dest/ROOT.TXT"));
}

INSTANTIATE_TEST_SUITE_P(Images, FatSaveWalk, ::testing::Values("fat16.img", "fat32.img"));

}  // namespace
}  // namespace quendrix::saving
