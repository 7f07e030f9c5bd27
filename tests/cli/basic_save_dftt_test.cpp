#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "exit_codes.hpp"
#include "support/cli_run.hpp"
#include "support/md5_text.hpp"
#include "support/require_fixture.hpp"
#include "support/temp_dir.hpp"
#include "support/test_paths.hpp"

namespace quendrix::cli {
namespace {

std::string lower(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The saved files by their path below the destination, lower case, a deleted entry's lost
// first character left out ("_ing.dat" and "sing.dat" are both "ing.dat").
std::map<std::string, std::string> savedByName(const std::filesystem::path& dest) {
  std::map<std::string, std::string> out;
  for (const auto& e : std::filesystem::recursive_directory_iterator(dest)) {
    if (!e.is_regular_file()) continue;
    const std::string name = lower(e.path().filename().string());
    out[name.substr(1)] = test::md5OfFile(e.path());
  }
  return out;
}

struct DfttSave {
  const char* image;                       // under the fixtures' dftt folder
  std::map<std::string, std::string> md5;  // name without its first character -> MD5
};

class BasicSaveDftt : public ::testing::TestWithParam<DfttSave> {};

TEST_P(BasicSaveDftt, SavedFilesHaveTheKeysMd5AndTheImageStaysAsItWas) {
  const auto image = test::fixtureDir() / "dftt" / GetParam().image;
  QUENDRIX_REQUIRE_FIXTURE(image.string());
  const std::string before = test::md5OfFile(image);
  test::TempDir dir;
  test::CliRunOptions o;
  o.quiet = true;
  const auto r = test::runQuendrix(
      {"basic", image.string(), "--save", "--dest", (dir / "out").string(), "--allow-same-device"},
      o);
  ASSERT_EQ(r.code, kExitOk) << r.err;
  EXPECT_NE(r.out.find("( Total selected recovered data to be saved : "), std::string::npos)
      << r.out;
  const auto saved = savedByName(dir / "out");
  for (const auto& [name, md5] : GetParam().md5) {
    const auto it = saved.find(name);
    ASSERT_NE(it, saved.end()) << name << " not saved; " << r.out;
    EXPECT_EQ(it->second, md5) << name;
  }
  EXPECT_EQ(test::md5OfFile(image), before);
  // A second save into the same folder renames, and the image still does not change.
  const auto again = test::runQuendrix(
      {"basic", image.string(), "--save", "--dest", (dir / "out").string(), "--allow-same-device"},
      o);
  EXPECT_EQ(again.code, kExitOk) << again.err;
  EXPECT_EQ(test::md5OfFile(image), before);
}

const char* const kNtfsImage = "7-undel-ntfs/7-undel-ntfs/7-ntfs-undel.dd";

TEST(BasicOpenDftt, WritesATemporaryCopyAndPrintsItsPath) {
  const auto image = test::fixtureDir() / "dftt" / kNtfsImage;
  QUENDRIX_REQUIRE_FIXTURE(image.string());
  test::CliRunOptions o;
  o.quiet = true;
  const auto r = test::runQuendrix({"basic", image.string(), "--open", "Root/res1.dat"}, o);
  ASSERT_EQ(r.code, kExitOk) << r.err;
  const std::filesystem::path copy = r.out.substr(0, r.out.find('\n'));
  EXPECT_TRUE(copy.filename().string().starts_with("QVXC")) << copy;
  EXPECT_EQ(copy.extension(), ".dat");
  EXPECT_EQ(test::md5OfFile(copy), "9036637712b491904cd0bfbdbe648453");
  std::filesystem::remove(copy);
}

// Past a file-size limit the write fails: the file counts as failed, not saved, and the
// process is not ended by the limit's signal.
TEST(BasicSaveDfttLimits, WriteFailuresAreNotSaved) {
  const auto image = test::fixtureDir() / "dftt" / kNtfsImage;
  QUENDRIX_REQUIRE_FIXTURE(image.string());
  test::TempDir dir;
  const auto out = dir / "out.txt";
  const std::string command = "ulimit -f 2 && exec '" + (test::binDir() / "quendrix").string() +
                              "' --quiet basic '" + image.string() + "' --save --dest '" +
                              (dir / "saved").string() + "' --allow-same-device >'" + out.string() +
                              "' 2>&1";
  const int status = std::system(("sh -c \"" + command + "\"").c_str());
  ASSERT_TRUE(WIFEXITED(status)) << test::readFile(out);
  EXPECT_EQ(WEXITSTATUS(status), kExitOk) << test::readFile(out);
  const std::string text = test::readFile(out);
  EXPECT_EQ(text.find(", failed 0;"), std::string::npos) << text;
  EXPECT_NE(text.find(", failed "), std::string::npos) << text;
  // A file below the limit is saved whole.
  EXPECT_EQ(test::md5OfFile(dir / "saved" / "res1.dat"), "9036637712b491904cd0bfbdbe648453");
}

INSTANTIATE_TEST_SUITE_P(
    Keys, BasicSaveDftt,
    ::testing::Values(
        // Fragmented files read as consecutive clusters give the MD5s the key gives for that.
        DfttSave{"6-undel-fat/6-undel-fat/6-fat-undel.dd",
                 {{"ing.dat", "59b20779f69ff9f0ac5fcd2c38835a79"},
                  {"ult1.dat", "ffd27bd782bdce67750b6b9ee069d2ef"},
                  {"ult2.dat", "59cf0e9cd107bc1e75afb7374f6e05bb"},
                  {"rag1.dat", "c4f3b9a0f17d464f4fc61b94ecf6cc21"},
                  {"rag2.dat", "965370acfa85aa7e26ab04bbd45cdcae"},
                  {"rag3.dat", "a7a14ac62f79fdea4056ed5e8bcf97ef"}}},
        DfttSave{"7-undel-ntfs/7-undel-ntfs/7-ntfs-undel.dd",
                 {{"es1.dat", "9036637712b491904cd0bfbdbe648453"},
                  {"ing1.dat", "59b20779f69ff9f0ac5fcd2c38835a79"},
                  {"ult1.dat", "ffd27bd782bdce67750b6b9ee069d2ef"},
                  {"rag1.dat", "7a3bc5b763bef201202108f4ba128149"},
                  {"rag2.dat", "0e80ab84ef0087e60dfc67b88a1cf13e"},
                  {"ult2.dat", "59cf0e9cd107bc1e75afb7374f6e05bb"},
                  {"rag3.dat", "21121699487f3fbbdb9a4b3391b6d3e0"}}}));

}  // namespace
}  // namespace quendrix::cli
