/*
 * Tests a file that replaces a target only on commit, watching the folder's entries as well as the
 * target's bytes. Writes go to a second entry beside the target; dropping the object without a
 * commit leaves the old target and removes that entry, while a commit puts the written bytes under
 * the target's name. A commit that cannot complete leaves nothing under the name and refuses
 * further writes.
 */
#include "replacing_file.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "support/temp_dir.hpp"

namespace quendrix::platform {
namespace {

// Views the string's characters as bytes without copying, so the string must outlive the span; a
// temporary argument lasts until the end of the call it is passed to.
std::span<const std::byte> bytesOf(const std::string& s) {
  return {reinterpret_cast<const std::byte*>(s.data()), s.size()};
}

// Sorted so that comparisons do not depend on the order the directory iterator yields entries in.
std::vector<std::string> namesIn(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    names.push_back(e.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

TEST(ReplacingFile, TheTargetChangesOnlyOnCommit) {
  test::TempDir dir;
  const auto target = dir / "scan.DPR";
  test::writeFile(target, "old log");
  std::error_code ec;
  {
    // Dropped half-written, as when the disk fills up: the old log stays, nothing else is left.
    auto file = ReplacingFile::create(target, ec);
    ASSERT_TRUE(file) << ec.message();
    ASSERT_TRUE(file->write(bytesOf("half of a new ")));
    // The target plus the entry the unfinished content is being written into.
    EXPECT_EQ(namesIn(dir.path()).size(), 2u);
  }
  EXPECT_EQ(test::readFile(target), "old log");
  EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"scan.DPR"});

  auto file = ReplacingFile::create(target, ec);
  ASSERT_TRUE(file) << ec.message();
  ASSERT_TRUE(file->write(bytesOf("new ")));
  ASSERT_TRUE(file->write(bytesOf("log")));
  // Nothing written so far reaches the target before the commit.
  EXPECT_EQ(test::readFile(target), "old log");
  ASSERT_TRUE(file->commit()) << file->error();
  // Destroying after a successful commit keeps the new content and leaves no extra entry.
  file.reset();
  EXPECT_EQ(test::readFile(target), "new log");
  EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"scan.DPR"});
}

TEST(ReplacingFile, AFolderThatCannotTakeTheFileIsReported) {
  test::TempDir dir;
  std::error_code ec;
  EXPECT_FALSE(ReplacingFile::create(dir / "no-such-folder" / "scan.DPR", ec));
  EXPECT_EQ(ec, std::errc::no_such_file_or_directory);
}

TEST(ReplacingFile, ACommitThatFailsLeavesNoLogUnderTheName) {
  test::TempDir dir;
  const auto target = dir / "scan.DPR";
  std::error_code ec;
  auto file = ReplacingFile::create(target, ec);
  ASSERT_TRUE(file);
  ASSERT_TRUE(file->write(bytesOf("part")));
  // The temporary file is taken away before the rename.
  for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
    // No target was written in this test, so every entry removed here is the one being written.
    std::filesystem::remove(e.path());
  }
  EXPECT_FALSE(file->commit());
  EXPECT_FALSE(file->error().empty());
  // After the failed commit, writing is refused as well.
  EXPECT_FALSE(file->write(bytesOf("more")));
  file.reset();
  EXPECT_FALSE(std::filesystem::exists(target));
}

}  // namespace
}  // namespace quendrix::platform
