#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "exit_codes.hpp"
#include "recoverylog/log_messages.hpp"
#include "support/cli_run.hpp"
#include "support/deleted_marks_log.hpp"
#include "support/require_fixture.hpp"
#include "support/temp_dir.hpp"
#include "support/test_paths.hpp"

namespace quendrix::cli {
namespace {

std::vector<std::string> namesIn(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    names.push_back(e.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Every file below a folder: its path from there and its bytes.
std::map<std::string, std::string> filesBelow(const std::filesystem::path& dir) {
  std::map<std::string, std::string> files;
  if (!std::filesystem::exists(dir)) return files;
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir)) {
    if (e.is_regular_file()) {
      files[std::filesystem::relative(e.path(), dir).string()] = test::readFile(e.path());
    }
  }
  return files;
}

struct Volume {
  std::string fixture;
  std::vector<std::string> listing;  // options that print the listing
};

class BasicLogCli : public ::testing::TestWithParam<Volume> {};

TEST_P(BasicLogCli, LoadedLogListsAsTheScanDid) {
  const auto fixture = test::fixtureDir() / GetParam().fixture;
  if (GetParam().fixture.starts_with("ntfs") &&
      std::filesystem::exists(test::fixtureDir() / "ntfs" / "fuse-unavailable")) {
    GTEST_SKIP() << "no FUSE";
  }
  QUENDRIX_REQUIRE_FIXTURE(fixture);
  test::TempDir dir;
  const auto image = (dir / "volume.img").string();
  std::filesystem::copy_file(fixture, image);
  const auto log = (dir / "scan.DPR").string();

  // The image named as a relative path, from its own folder.
  std::vector<std::string> scanArgs{"basic", "volume.img", "--save-log", log};
  scanArgs.insert(scanArgs.end(), GetParam().listing.begin(), GetParam().listing.end());
  const auto startFolder = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  auto scan = test::runQuiet(scanArgs);
  std::filesystem::current_path(startFolder);
  ASSERT_EQ(scan.code, kExitOk) << scan.err;
  EXPECT_TRUE(test::has(scan.err, recoverylog::kSavedText)) << scan.err;
  EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"scan.DPR", "volume.img"}));

  std::vector<std::string> loadArgs{"basic", "--load-log", log};
  loadArgs.insert(loadArgs.end(), GetParam().listing.begin(), GetParam().listing.end());
  const auto loaded = test::runQuiet(loadArgs);
  ASSERT_EQ(loaded.code, kExitOk) << loaded.err;
  EXPECT_TRUE(test::has(loaded.err, recoverylog::kLoadedText)) << loaded.err;
  // The same listing; the volume is named by its full path now.
  const auto named = scan.out.find("volume.img");
  if (named != std::string::npos) scan.out.replace(named, 10, image);
  EXPECT_EQ(loaded.out, scan.out);

  // The counts the log does not keep are null in the JSON, not zeros.
  const auto json = test::runQuiet({"basic", "--load-log", log, "--json"});
  ASSERT_EQ(json.code, kExitOk) << json.err;
  EXPECT_TRUE(test::has(json.out, "\"from_log\":true,\"calculated\":null,")) << json.out;
  EXPECT_TRUE(test::has(json.out, "\"unreadable_sectors\":null,")) << json.out;

  // An NTFS log keeps its files' deleted marks, and a load takes them from the log: with every
  // mark set, every file is listed deleted. A log that ends with the entry table, without the
  // marks, gets them again from the records.
  const std::string bytes = test::readFile(log);
  if (const auto part = test::deletedMarksPart(bytes)) {
    test::TempDir other;
    const auto allDeleted = (other / "all_deleted.DPR").string();
    test::writeFile(allDeleted, test::everyFileMarkedDeleted(bytes, part->marks));
    const auto marked = test::runQuiet({"basic", "--load-log", allDeleted, "--all"});
    ASSERT_EQ(marked.code, kExitOk) << marked.err;
    EXPECT_TRUE(test::everyFileRowMarked(marked.out));

    const auto bare = (other / "bare.DPR").string();
    test::writeFile(bare, bytes.substr(0, part->start));
    const auto fromBare = test::runQuiet({"basic", "--load-log", bare, "--all"});
    ASSERT_EQ(fromBare.code, kExitOk) << fromBare.err;
    EXPECT_EQ(fromBare.out, test::runQuiet({"basic", "--load-log", log, "--all"}).out);
  } else {
    EXPECT_EQ(GetParam().fixture.find("ntfs"), std::string::npos) << "an NTFS log without marks";
  }

  // Saved again over the old log: replaced whole, nothing else left in the folder.
  ASSERT_EQ(test::runQuiet({"basic", image, "--save-log", log}).code, kExitOk);
  EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"scan.DPR", "volume.img"}));

  // Saving after a load gives the files a save after the scan gives.
  test::TempDir out;
  const auto afterScan = test::runQuiet(
      {"basic", image, "--save", "--dest", (out / "scan").string(), "--allow-same-device"});
  ASSERT_EQ(afterScan.code, kExitOk) << afterScan.err;
  const auto afterLoad = test::runQuiet({"basic", "--load-log", log, "--save", "--dest",
                                         (out / "log").string(), "--allow-same-device"});
  ASSERT_EQ(afterLoad.code, kExitOk) << afterLoad.err;
  const auto saved = filesBelow(out / "scan");
  EXPECT_FALSE(saved.empty());
  EXPECT_EQ(filesBelow(out / "log"), saved);

  // The image moved elsewhere: the log cannot find its media.
  std::filesystem::rename(image, dir / "moved.img");
  const auto moved = test::runQuiet({"basic", "--load-log", log, "--yes"});
  EXPECT_EQ(moved.code, kExitFailure);
  EXPECT_TRUE(test::has(moved.err, recoverylog::kMediaMovedOrRemovedText)) << moved.err;
  EXPECT_TRUE(moved.out.empty()) << moved.out;
}

INSTANTIATE_TEST_SUITE_P(
    Volumes, BasicLogCli,
    // The NTFS image with deleted files: the log keeps their marks.
    ::testing::Values(Volume{"fat/fat16.img", {"--tree", "--all"}},
                      Volume{"fat/fat32.img", {"--all"}},
                      Volume{"ntfs/tree.img", {"--tree", "--all"}},
                      Volume{"dftt/7-undel-ntfs/7-undel-ntfs/7-ntfs-undel.dd", {"--all"}}),
    [](const auto& info) {
      std::string name = info.param.fixture;
      std::erase_if(name, [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); });
      return name;
    });

TEST(BasicLogCliFailures, DamagedLogsAndWrongUse) {
  QUENDRIX_REQUIRE_FIXTURE(test::fixtureDir() / "fat" / "fat16.img");
  test::TempDir dir;
  const auto garbage = (dir / "garbage.DPR").string();
  test::writeFile(garbage, std::string("\xFF\xFE\xFF\x04L\0O\0G\0", 11));
  const auto bad = test::runQuiet({"basic", "--load-log", garbage});
  EXPECT_EQ(bad.code, kExitFailure);
  EXPECT_TRUE(test::has(bad.err, recoverylog::kCorruptedText)) << bad.err;

  EXPECT_EQ(test::runQuiet({"basic", "--load-log", (dir / "none.DPR").string()}).code,
            kExitFailure);
  EXPECT_EQ(test::runQuiet({"basic"}).code, kExitUsage);
  const auto image = (test::fixtureDir() / "fat" / "fat16.img").string();
  EXPECT_EQ(test::runQuiet({"basic", image, "--load-log", garbage}).code, kExitUsage);

  // A folder that cannot be written: nothing is saved, and the command says so.
  const auto nowhere = (dir / "missing-folder" / "scan.DPR").string();
  const auto refused = test::runQuiet({"basic", image, "--save-log", nowhere});
  EXPECT_EQ(refused.code, kExitFailure);
  EXPECT_FALSE(std::filesystem::exists(nowhere));
}

TEST(BasicLogCliFailures, StoppedScanWritesWhatItFound) {
  const auto image = (test::fixtureDir() / "fat" / "fat16.img").string();
  QUENDRIX_REQUIRE_FIXTURE(image);
  test::TempDir dir;
  const auto log = (dir / "stopped.DPR").string();
  const auto stopped = test::runQuiet({"basic", image, "--save-log", log}, /*stop=*/true);
  EXPECT_EQ(stopped.code, kExitInterrupted) << stopped.err;
  ASSERT_TRUE(std::filesystem::exists(log));
  const auto loaded = test::runQuiet({"basic", "--load-log", log, "--tree"});
  EXPECT_EQ(loaded.code, kExitOk) << loaded.err;
  EXPECT_TRUE(test::has(loaded.out, "FAT16 volume")) << loaded.out;
}

}  // namespace
}  // namespace quendrix::cli
