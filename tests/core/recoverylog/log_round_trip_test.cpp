/*
 * For each fixture image, runs a real BasicSearch and encodes its header and model into a recovery
 * log. It then loads the log in Basic mode through AttachedMediaCheck and compares the outline,
 * node counts, restored request and parameters, and the NTFS entry table. listingOf then re-reads
 * the volume with each side's request and parameters, and both listings must agree, so the log
 * keeps everything a later listing needs.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/recoverylog/log_test_support.hpp"
#include "fsrecovery/basic_search.hpp"
#include "fsrecovery/fat_listing.hpp"
#include "fsrecovery/ntfs_listing.hpp"
#include "fsrecovery/tree_text.hpp"
#include "posix_raw_device.hpp"
#include "recoverylog/basic_search_log.hpp"
#include "recoverylog/log_encoder.hpp"
#include "recoverylog/log_loader.hpp"
#include "storage/volume.hpp"
#include "storage/volume_serial.hpp"
#include "support/fixed_clock.hpp"
#include "support/reporters.hpp"
#include "support/require_fixture.hpp"
#include "support/test_paths.hpp"

namespace quendrix::recoverylog {
namespace {

using fsrecovery::RecoveredItemModel;

// Every folder opened once, parents first, then the rows of each item, as text.
std::string listingOf(RecoveredItemModel& model, const fsrecovery::BasicSearchRequest& request,
                      const fsrecovery::VolumeParams& params, storage::RawDeviceOpener& opener,
                      const fsrecovery::LocalClock& clock) {
  // Only the FAT listing reads through this volume; the NTFS listing works from the model alone.
  auto volume =
      storage::Volume::open(opener, request.devicePath, request.firstSector, request.sectorCount);
  std::unique_ptr<fsrecovery::FolderListing> listing;
  const bool ntfs = params.fileSystemType == "NTFS";
  if (ntfs) {
    listing = std::make_unique<fsrecovery::NtfsListing>(model, clock);
  } else {
    listing = std::make_unique<fsrecovery::FatListing>(*volume, params, model, clock);
  }
  // Ids are gathered first, so readChildren runs outside the walk callback and only on items
  // present before any children are read.
  std::vector<fsrecovery::ItemId> items;
  model.tree().walk(fsrecovery::kNoItem, [&](fsrecovery::ItemId item, int) {
    items.push_back(item);
    return fsrecovery::WalkStep::Descend;
  });
  for (auto item : items) listing->readChildren(item);
  std::string text = fsrecovery::treeText(model.tree());
  for (auto item : items) {
    for (const auto& row : listing->populate(item)) {
      // Every row field is joined with '|' and the deleted flag ends the line as D or -, so a
      // difference in any field shows in the comparison.
      text += row.name + '|' + row.type + '|' + std::to_string(row.size) + '|' + row.date + '|' +
              row.time + '|' + std::to_string(row.selfCluster) + '|' +
              std::to_string(row.parentCluster) + '|' + row.sfn + '|';
      text += row.deleted ? "D" : "-";
      text += '\n';
    }
  }
  return text;
}

struct RoundTrip {
  std::string path;
  std::string type;
  // Lower bound on the scan's node count, so an almost empty scan can't pass.
  std::size_t minimumFolders;
};

class RecoveryLogRoundTrip : public ::testing::TestWithParam<RoundTrip> {};

TEST_P(RecoveryLogRoundTrip, LoadedLogListsAsTheScanDid) {
  const auto& c = GetParam();
  const auto image = quendrix::test::fixtureDir() / c.path;
  // A marker file in the fixture directory means the NTFS image couldn't be built, so the NTFS
  // case is skipped.
  if (c.type == "NTFS" &&
      std::filesystem::exists(quendrix::test::fixtureDir() / "ntfs" / "fuse-unavailable")) {
    GTEST_SKIP() << "no FUSE";
  }
  QUENDRIX_REQUIRE_FIXTURE(image);
  platform::PosixDeviceOpener opener;
  // A fixed clock keeps any time the scan or the listings derive the same on both sides.
  quendrix::test::FixedClock clock({2026, 12, 12, 9, 30, 0});
  quendrix::test::RecordingReporter reporter;
  fsrecovery::DirNameCounter dirNames;
  // The request covers the whole image from sector 0: its size in bytes divided by 512.
  const fsrecovery::BasicSearchRequest request{image.string(), 0,
                                               std::filesystem::file_size(image) / 512, c.type};

  RecoveredItemModel scanned;
  NullProgressSink progress;
  const auto outcome = fsrecovery::BasicSearch(opener, scanned, dirNames, clock, reporter)
                           .run(request, progress, {});
  ASSERT_EQ(outcome.result, fsrecovery::BasicSearchOutcome::Result::Completed);
  ASSERT_GE(scanned.nodes().size(), c.minimumFolders);
  // The serial at sector 0 goes into the header; a zero serial would leave the media check nothing
  // to match.
  const auto serial = storage::volumeSerialAt(opener, request.devicePath, 0);
  ASSERT_TRUE(serial.has_value());
  EXPECT_NE(*serial, 0u);
  const ChosenMedia chosen{"Hard Disk", MediaIdentity::Kind::Physical, 3, 0, "image"};
  const auto header = basicSearchLogHeader(chosen, request, outcome, *serial);
  const std::string bytes = encodeRecoveryLog(header, scanned);
  const std::string outlineAfterScan = test::outlineOf(scanned);

  RecoveredItemModel loaded;
  AttachedMediaCheck media(opener, std::vector<std::string>{}, std::vector<std::string>{});
  // Decisions answer no, and no question is expected, so the media must be found at its saved
  // place.
  test::RecordingDecisions decisions(false);
  const auto result =
      loadRecoveryLog(test::asBytes(bytes), LogMode::Basic, decisions, media, loaded, progress);
  ASSERT_EQ(result.result, LoadOutcome::Result::Loaded) << result.message;
  EXPECT_TRUE(decisions.questions.empty());
  EXPECT_EQ(test::outlineOf(loaded), outlineAfterScan);
  EXPECT_EQ(loaded.nodes().size(), scanned.nodes().size());
  const auto restoredRequest = basicSearchRequestOf(result.header);
  const auto restored = basicSearchOutcomeOf(result.header, loaded);
  EXPECT_EQ(restoredRequest.devicePath, request.devicePath);
  EXPECT_EQ(restoredRequest.sectorCount, request.sectorCount);
  EXPECT_EQ(restored.params, outcome.params);
  if (c.type == "NTFS") {
    EXPECT_EQ(loaded.ntfsEntries().size(), scanned.ntfsEntries().size());
    EXPECT_GT(loaded.ntfsEntries().size(), 0u);
    EXPECT_EQ(loaded.ntfsEntries().fileEntryCounter(), scanned.ntfsEntries().fileEntryCounter());
    // The NTFS entry counter must survive the log and equal the number of files the scan found.
    EXPECT_EQ(loaded.ntfsEntries().fileEntryCounter(), outcome.filesFound);
  }
  // Listing reads the volume again, and finds what it found after the scan.
  EXPECT_EQ(listingOf(loaded, restoredRequest, restored.params, opener, clock),
            listingOf(scanned, request, outcome.params, opener, clock));
}

// Cases are named after their file-system type.
INSTANTIATE_TEST_SUITE_P(Volumes, RecoveryLogRoundTrip,
                         ::testing::Values(RoundTrip{"fat/fat16.img", "FAT16", 5},
                                           RoundTrip{"fat/fat32.img", "FAT32", 5},
                                           RoundTrip{"ntfs/tree.img", "NTFS", 3}),
                         [](const auto& info) { return info.param.type; });

}  // namespace
}  // namespace quendrix::recoverylog
