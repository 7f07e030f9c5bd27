/*
 * Checks deep-search recovery end to end on disk images whose volumes lost their partition entry.
 * Each image is built in a temporary folder by diskWith or a copy. It is scanned with --save, and
 * the files written under the destination are compared byte for byte with the contents the
 * fixtures were made with. The printed counts must agree with the files written, and the image's
 * MD5 must be unchanged. A second parameterized test saves a scan log, loads it back and checks
 * that listing, JSON and saving from the log match the direct scan. Standalone tests cover --open
 * and the refusal of wrong --load-log use.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include "exit_codes.hpp"
#include "support/cli_run.hpp"
#include "support/deleted_marks_log.hpp"
#include "support/md5_text.hpp"
#include "support/require_fixture.hpp"
#include "support/same_bytes.hpp"
#include "support/temp_dir.hpp"
#include "support/test_paths.hpp"

namespace quendrix::cli {
namespace {

// Bytes are lowered through unsigned char because std::tolower is undefined for negative char
// values.
std::string lower(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The saved files by their path below the destination, lower case ("/" separated).
std::map<std::string, std::string> savedFiles(const std::filesystem::path& dest) {
  std::map<std::string, std::string> out;
  // A missing destination yields an empty map, so the checks that follow report every file as not
  // saved instead of throwing.
  if (!std::filesystem::exists(dest)) return out;
  for (const auto& e : std::filesystem::recursive_directory_iterator(dest)) {
    if (!e.is_regular_file()) continue;
    // Keys are lowered and use "/" separators so they match the lower-case keys of the originals
    // maps.
    out[lower(e.path().lexically_relative(dest).generic_string())] = test::readFile(e.path());
  }
  return out;
}

// Returns the first capture group as a number. If the pattern is absent, it returns all bits set,
// so a missing line can't pass as a count of zero.
std::uint64_t numberAfter(const std::string& text, const std::string& pattern) {
  std::smatch m;
  if (!std::regex_search(text, m, std::regex(pattern))) return ~std::uint64_t{0};
  return std::stoull(m[1].str());
}

// The disk image of a volume laid in at sector 2048 behind an empty partition table: the
// partition was deleted from it. `zeroed` sectors of the volume are wiped.
std::filesystem::path diskWith(const std::filesystem::path& dir,
                               const std::filesystem::path& volume, std::uint64_t diskBytes,
                               const std::vector<std::uint64_t>& zeroed = {}) {
  // The 2048 zero sectors are 1 MiB, so the volume's sector s sits at byte (2048 + s) * 512. For
  // example, sector 6 of the volume is at byte 1051648.
  std::string disk(2048 * 512, '\0');
  disk += test::readFile(volume);
  // The disk is only padded, never cut: a volume longer than diskBytes stays whole.
  if (disk.size() < diskBytes) disk.resize(diskBytes, '\0');
  for (const auto sector : zeroed) disk.replace((2048 + sector) * 512, 512, 512, '\0');
  const auto path = dir / "disk.img";
  test::writeFile(path, disk);
  return path;
}

// What the fixture scripts wrote, by path below the root (lower case).
const std::string kPhoto = "holiday photo\n";
const std::string kNotes = "a few notes\n";
// 1500 bytes is just under three 512-byte sectors.
const std::string kSmall(1500, 'x');

std::map<std::string, std::string> fatOriginals() {
  std::map<std::string, std::string> files{
      {"photos/holiday 2024/img_0001.jpg", kPhoto},
      {"photos/holiday 2024/beach picture.jpg", kPhoto},
      {"photos/holiday 2024/sunset.jpg", kPhoto},
      {"photos/holiday 2024/day two/notes.txt", kNotes},
      {"docs/report final.docx", "report text\n"},
      {"docs/big.bin", std::string(5000, 'B')},
      {"docs/old/old.txt", kNotes},
      {"lostpar/orphan/keep.txt", kSmall},
      {"root.txt", kNotes},
  };
  // Numbers below 10 get a leading zero. So i = 3 gives "long file name 03.txt" and i = 10 gives
  // "long file name 10.txt".
  for (int i = 1; i <= 10; ++i) {
    files[std::string("many names/long file name ") + (i < 10 ? "0" : "") + std::to_string(i) +
          ".txt"] = kSmall;
  }
  return files;
}

std::map<std::string, std::string> ntfsOriginals() {
  return {
      {"docs/a.txt", "hello\n"},
      {"docs/report.pdf", std::string(5000, 'r')},
      {"docs/sub/b.jpg", std::string(3000, 'j')},
      {"photos/p1.jpg", std::string(20000, 'p')},
      {"readme.txt", "read me\n"},
      {"dosdir/inner.txt", "inside\n"},
      {"notdirchild/child.txt", "child\n"},
      {"mftcopy.bin", std::string(1048576, '\0')},
  };
}

// One image scenario: how to build its disk, which type to pass to --type, and which files must
// come back.
struct DeepSave {
  const char* what;
  const char* fixture;  // below the fixtures folder
  // Builds the disk image inside the given temporary folder and returns its path.
  std::filesystem::path (*disk)(const test::TempDir&);
  const char* type;
  // A function rather than a map, so the expected contents are built only when a test runs.
  std::map<std::string, std::string> (*originals)();
  // The root directory of every found file system is saved: the second one's files are
  // renamed, and read through their own file system.
  std::map<std::string, std::string> alsoSaved;
};

// Gives gtest a readable name for the parameter in failure output instead of a byte dump.
void PrintTo(const DeepSave& param, std::ostream* os) {
  *os << param.what;
}

class DeepSaveCli : public ::testing::TestWithParam<DeepSave> {};

TEST_P(DeepSaveCli, SavedFilesAreByteExactTheCountIsWhatIsSavedAndTheImageStaysAsItWas) {
  const auto& param = GetParam();
  // The NTFS fixture leaves a marker file when it could not be filled. The test is skipped then,
  // rather than failing on an empty volume.
  if (std::string_view(param.type) == "NTFS" &&
      std::filesystem::exists(test::fixtureDir() / "ntfs" / "fuse-unavailable")) {
    GTEST_SKIP() << "no FUSE on this machine: the NTFS fixture could not be filled";
  }
  QUENDRIX_REQUIRE_FIXTURE(test::fixtureDir() / param.fixture);
  test::TempDir dir;
  const auto disk = param.disk(dir);
  // The hash taken before the run is compared at the end to show the scan and save never wrote to
  // the image.
  const std::string before = test::md5OfFile(disk);
  test::CliRunOptions o;
  o.quiet = true;
  const auto out = dir / "out";
  // The destination lies in the same temporary folder as the image, so --allow-same-device is
  // needed for the save to go ahead.
  const auto r = test::runQuendrix({"deep", disk.string(), "--type", param.type, "--save", "--dest",
                                    out.string(), "--allow-same-device"},
                                   o);
  ASSERT_EQ(r.code, kExitOk) << r.err << r.out;
  const auto saved = savedFiles(out);
  // Every original must be saved with the same bytes. Extra saved files are allowed here, but they
  // still count toward the written total below.
  for (const auto& [path, bytes] : param.originals()) {
    const auto it = saved.find(path);
    ASSERT_NE(it, saved.end()) << path << " not saved; " << r.out;
    EXPECT_TRUE(test::sameBytes(it->second, bytes)) << path;
  }
  for (const auto& [path, bytes] : param.alsoSaved) {
    const auto it = saved.find(path);
    ASSERT_NE(it, saved.end()) << path << " not saved; " << r.out;
    EXPECT_TRUE(test::sameBytes(it->second, bytes)) << path;
  }
  // What the count announced is what the walk went through: saved, or not saved because an
  // index entry's target exists already.
  const auto counted =
      numberAfter(r.out, R"(Total selected recovered data to be saved : (\d+) Files)");
  const auto written = numberAfter(r.out, R"(Saved (\d+) files)");
  // The "Invalid" line is optional. When it is absent, its count is taken as zero rather than the
  // not-found value.
  const auto invalid = r.out.find("Invalid (not saved) Entries") == std::string::npos
                           ? 0
                           : numberAfter(r.out, R"(Invalid \(not saved\) Entries : (\d+))");
  EXPECT_EQ(counted, written + invalid) << r.out;
  // The reported number of saved files must equal the number of regular files actually found under
  // the destination.
  EXPECT_EQ(written, saved.size()) << r.out;
  EXPECT_EQ(numberAfter(r.out, R"(failed (\d+);)"), 0u) << r.out;
  EXPECT_EQ(test::md5OfFile(disk), before);
}

// Everything after the headline's first line.
std::string afterFirstLine(const std::string& text) {
  // A text without a newline has nothing after its first line, so the result is empty.
  const auto eol = text.find('\n');
  return eol == std::string::npos ? std::string() : text.substr(eol + 1);
}

TEST_P(DeepSaveCli, ALoadedLogListsAndSavesWhatTheScanDid) {
  const auto& param = GetParam();
  if (std::string_view(param.type) == "NTFS" &&
      std::filesystem::exists(test::fixtureDir() / "ntfs" / "fuse-unavailable")) {
    GTEST_SKIP() << "no FUSE on this machine: the NTFS fixture could not be filled";
  }
  QUENDRIX_REQUIRE_FIXTURE(test::fixtureDir() / param.fixture);
  test::TempDir dir;
  const auto disk = param.disk(dir);
  const std::string log = (dir / "scan.DPR").string();
  test::CliRunOptions o;
  o.quiet = true;
  // The scan log is written with --all so that its listing can be compared with the listing from
  // the loaded log.
  const auto scanned = test::runQuendrix(
      {"deep", disk.string(), "--type", param.type, "--all", "--save-log", log}, o);
  ASSERT_EQ(scanned.code, kExitOk) << scanned.err;
  ASSERT_TRUE(std::filesystem::exists(log));
  const auto loaded = test::runQuendrix({"deep", "--load-log", log, "--all"}, o);
  ASSERT_EQ(loaded.code, kExitOk) << loaded.err;
  // Only the first line may differ between the scan and the loaded log. Everything after it must
  // match exactly.
  EXPECT_EQ(afterFirstLine(loaded.out), afterFirstLine(scanned.out));
  // An NTFS log's deleted marks come from the log: with every mark set, every file is listed
  // deleted.
  const std::string bytes = test::readFile(log);
  // When the log has a deleted-marks part, a copy with every mark set must list every file row as
  // deleted. Only NTFS logs are allowed to lack that part.
  if (const auto part = test::deletedMarksPart(bytes)) {
    const auto allDeleted = (dir / "all_deleted.DPR").string();
    test::writeFile(allDeleted, test::everyFileMarkedDeleted(bytes, part->marks));
    const auto marked = test::runQuendrix({"deep", "--load-log", allDeleted, "--all"}, o);
    ASSERT_EQ(marked.code, kExitOk) << marked.err;
    EXPECT_TRUE(test::everyFileRowMarked(marked.out));
  } else {
    EXPECT_NE(std::string_view(param.type), "NTFS") << "an NTFS log without marks";
  }
  // What the log does not keep is null in the JSON, not zero.
  const auto json = test::runQuendrix({"deep", "--load-log", log, "--json"}, o);
  ASSERT_EQ(json.code, kExitOk) << json.err;
  // Values the log does not keep, such as the number of sectors scanned, must come out as null,
  // not zero.
  EXPECT_NE(json.out.find("\"from_log\":true,\"sectors_scanned\":null,"), std::string::npos)
      << json.out;

  const auto fromScan = dir / "from_scan";
  const auto fromLog = dir / "from_log";
  const auto a = test::runQuendrix({"deep", disk.string(), "--type", param.type, "--save", "--dest",
                                    fromScan.string(), "--allow-same-device"},
                                   o);
  ASSERT_EQ(a.code, kExitOk) << a.err;
  const auto b = test::runQuendrix(
      {"deep", "--load-log", log, "--save", "--dest", fromLog.string(), "--allow-same-device"}, o);
  ASSERT_EQ(b.code, kExitOk) << b.err;
  // The two save runs must agree on their first output line and on the exact set of saved files
  // and bytes.
  EXPECT_EQ(b.out.substr(0, b.out.find('\n')), a.out.substr(0, a.out.find('\n')));
  const auto saved = savedFiles(fromLog);
  EXPECT_EQ(saved, savedFiles(fromScan));
  // Without this check, two empty destinations would also compare equal.
  EXPECT_FALSE(saved.empty());

  // basic given the Deep log says so and goes on in Deep mode.
  const auto basic = test::runQuendrix({"basic", "--load-log", log, "--all"}, o);
  ASSERT_EQ(basic.code, kExitOk) << basic.err;
  EXPECT_NE(basic.err.find("saved in Deep mode"), std::string::npos) << basic.err;
  EXPECT_EQ(afterFirstLine(basic.out), afterFirstLine(scanned.out));
}

std::filesystem::path deletedFat32(const test::TempDir& dir) {
  // The boot sector and its backup wiped.
  return diskWith(dir.path(), test::fixtureDir() / "fat" / "fat32.img", 48ull << 20, {0, 6});
}

std::filesystem::path ntfsOverTheWholeDisk(const test::TempDir& dir) {
  return diskWith(dir.path(), test::fixtureDir() / "ntfs" / "tree.img", 40ull << 20);
}

std::filesystem::path twoFatFileSystems(const test::TempDir& dir) {
  // The two-partition image is copied rather than used in place, so the hash check runs on a file
  // the test owns.
  std::filesystem::copy_file(test::fixtureDir() / "fat" / "two_parts.img", dir / "two.img");
  return dir / "two.img";
}

INSTANTIATE_TEST_SUITE_P(Images, DeepSaveCli,
                         ::testing::Values(DeepSave{"DeletedFat32WithZeroedBootSectors",
                                                    "fat/fat32.img",
                                                    deletedFat32,
                                                    "FAT32",
                                                    fatOriginals,
                                                    {}},
                                           DeepSave{"NtfsAt2048OverTheWholeDisk",
                                                    "ntfs/tree.img",
                                                    ntfsOverTheWholeDisk,
                                                    "NTFS",
                                                    ntfsOriginals,
                                                    {}},
                                           DeepSave{"TwoFatFileSystemsOnOneDisk",
                                                    "fat/two_parts.img",
                                                    twoFatFileSystems,
                                                    "FAT32",
                                                    fatOriginals,
                                                    {{"root_qv_0.txt", kNotes}}}),
                         [](const auto& info) { return std::string(info.param.what); });

TEST(DeepOpenCli, WritesACopyReadThroughTheFoldersFileSystem) {
  QUENDRIX_REQUIRE_FIXTURE(test::fixtureDir() / "fat" / "fat32.img");
  test::TempDir dir;
  const auto disk = deletedFat32(dir);
  test::CliRunOptions o;
  o.quiet = true;
  const auto r = test::runQuendrix(
      {"deep", disk.string(), "--type", "FAT32", "--open", "Root/Docs/BIG.BIN"}, o);
  ASSERT_EQ(r.code, kExitOk) << r.err;
  // The first line of output is the path of the copy that --open wrote.
  const std::filesystem::path copy = r.out.substr(0, r.out.find('\n'));
  EXPECT_TRUE(test::sameBytes(test::readFile(copy), std::string(5000, 'B')));
  // The copy is removed once checked, so it does not outlive the test.
  std::filesystem::remove(copy);
}

TEST(DeepLogCli, WrongUseAndABasicLogAreRefused) {
  const auto fat16 = test::fixtureDir() / "fat" / "fat16.img";
  QUENDRIX_REQUIRE_FIXTURE(fat16);
  test::TempDir dir;
  const std::string log = (dir / "basic.DPR").string();
  test::CliRunOptions o;
  o.quiet = true;
  // A log saved by the basic command supplies the Basic-mode log the first case needs.
  ASSERT_EQ(test::runQuendrix({"basic", fat16.string(), "--save-log", log}, o).code, kExitOk);
  struct Case {
    std::vector<std::string> args;
    int code;
    std::string says;
  };
  // Each case must fail with its exit code, name the given text on stderr and print nothing on
  // stdout. Mixing --load-log with a source or a --type is a usage error, while a Basic-mode log
  // fails at run time.
  const std::vector<Case> cases{
      {{"deep", "--load-log", log}, kExitFailure, "saved in Basic mode"},
      {{"deep", fat16.string(), "--load-log", log}, kExitUsage, "--load-log"},
      {{"deep", "--load-log", log, "--type", "FAT16"}, kExitUsage, "--load-log"},
      {{"deep"}, kExitUsage, "SOURCE"},
  };
  for (const auto& c : cases) {
    const auto r = test::runQuendrix(c.args, o);
    EXPECT_EQ(r.code, c.code) << ::testing::PrintToString(c.args) << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "") << ::testing::PrintToString(c.args);
  }
}

}  // namespace
}  // namespace quendrix::cli
