/*
 * Checks that a found file system survives a Deep log. foundVolumeRow turns a
 * deepsearch::FoundFileSystem into text cells, encodeRecoveryLog writes them in the header's deep
 * section, and loadRecoveryLog reads them back in Deep mode. foundFileSystemOf then parses the
 * loaded row into a value equal to the original. A row with a non-numeric cell parses to
 * std::nullopt.
 */
#include "recoverylog/deep_search_log.hpp"

#include <gtest/gtest.h>

#include "core/recoverylog/log_test_support.hpp"
#include "recoverylog/log_encoder.hpp"
#include "recoverylog/log_loader.hpp"

namespace quendrix::recoverylog {
namespace {

TEST(DeepSearchLog, FoundFileSystemsTravelThroughTheLog) {
  deepsearch::FoundFileSystem fat;
  fat.startSector = 2048;
  fat.spf = 8;
  fat.spc = 4;
  fat.rootSectors = 32;
  fat.rootStart = 2100;
  fat.reserve = 4;
  fat.cluster0Start = 2128;
  fat.firstFat = 2052;
  fat.secondFat = 2060;
  fat.endSector = 4096;
  fat.type = "FAT16";
  fat.fatLocated = true;
  const auto row = foundVolumeRow(fat);
  EXPECT_EQ(row[9], "2048");  // total sectors
  EXPECT_EQ(row[10], "FAT16");

  LogHeader h;
  h.driveKind = "Hard Disk";
  h.mode = LogMode::Deep;
  h.working.fileSystemType = "FAT16";
  h.deep.foundVolumes.push_back(row);
  fsrecovery::RecoveredItemModel model;
  // One folder with a cluster-0 sector gives the encoded log an outline beyond Root.
  model.addFolder({.name = "DIR1", .self = 7, .cluster0Sector = 2128});
  const std::string bytes = encodeRecoveryLog(h, model);
  fsrecovery::RecoveredItemModel loaded;
  test::RecordingDecisions decisions;
  test::FixedPlace place;
  NullProgressSink progress;
  const auto outcome =
      loadRecoveryLog(test::asBytes(bytes), LogMode::Deep, decisions, place, loaded, progress);
  ASSERT_EQ(outcome.result, LoadOutcome::Result::Loaded) << outcome.message;
  ASSERT_EQ(outcome.header.deep.foundVolumes.size(), 1u);
  EXPECT_EQ(foundFileSystemOf(outcome.header.deep.foundVolumes[0]), fat);

  auto damaged = row;
  // One non-numeric cell is enough to refuse the whole row.
  damaged[6] = "21x8";
  EXPECT_EQ(foundFileSystemOf(damaged), std::nullopt);
}

}  // namespace
}  // namespace quendrix::recoverylog
