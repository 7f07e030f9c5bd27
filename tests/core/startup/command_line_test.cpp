/*
 * Tests startup input handling. One part covers how a command line is stripped of whitespace and
 * quotes, and how the rest of argv is joined into one path. The other covers the startup check of
 * signature files, which returns nothing when every checked file holds a usable record, and
 * otherwise a message naming the first bad file with either the system error text or the reason it
 * was rejected.
 */
#include "startup/command_line.hpp"

#include <gtest/gtest.h>

#include "carving/signature_file_names.hpp"
#include "support/temp_dir.hpp"

namespace quendrix::startup {
namespace {

TEST(CommandLineTest, Normalisation) {
  struct Case {
    const char* in;
    const char* out;
  };
  // Whitespace is trimmed, then one leading and one trailing quote are each removed if present;
  // inner quotes stay, and once the quotes are gone the spaces they enclosed are kept, as " spaced
  // " shows.
  const Case cases[] = {
      {"", ""},
      {"   \t ", ""},
      {"\"/home/me/My Scans/card.DPR\"   ", "/home/me/My Scans/card.DPR"},
      {"  /home/me/My Scans/card.DPR", "/home/me/My Scans/card.DPR"},
      {"\"/tmp/a.DPR", "/tmp/a.DPR"},
      {"/tmp/a.DPR\"", "/tmp/a.DPR"},
      {"/tmp/\"x\".DPR", "/tmp/\"x\".DPR"},
      {"\"", ""},
      {"\"\"", ""},
      {" \" spaced \" ", " spaced "},
  };
  for (const auto& c : cases) EXPECT_EQ(normaliseCommandLine(c.in), c.out) << c.in;
}

TEST(CommandLineTest, JoinsTheRemainderOfTheArguments) {
  // argv[0] is skipped and the rest are joined with single spaces, so with only argv[0] the result
  // is empty.
  const char* argv[] = {"quendrix-gui", "/home/me/My", "Scans/card.DPR"};
  EXPECT_EQ(joinArguments(3, argv), "/home/me/My Scans/card.DPR");
  EXPECT_EQ(joinArguments(1, argv), "");
}

// One valid record, written into every checked file so that only the file a case changes can fail.
constexpr const char* kRecord =
    "Extension:.jpg\nMaximum size:100\nHeader:FFD8FF\nOffset:1\nReserved:\nDescription:JPEG\n";

TEST(SignatureCheckTest, MissingFileStopsWithItsPathAndTheSystemText) {
  test::TempDir dir;
  for (const char* name : carving::kStartupCheckedFiles) test::writeFile(dir / name, kRecord);
  EXPECT_EQ(carving::checkStartupSignatureFiles(dir.path()), std::nullopt);
  std::filesystem::remove(dir / carving::kVideoFile);
  // The message joins a fixed prefix, the file's path and the system error text.
  EXPECT_EQ(carving::checkStartupSignatureFiles(dir.path()),
            "Couldn't open source file: " + (dir / carving::kVideoFile).string() +
                ": No such file or directory");
}

TEST(SignatureCheckTest, FileWithoutAUsableRecordStopsLikeAMissingOne) {
  std::string random(64 * 1024, '\0');
  // A fixed seed makes these 64 KiB the same on every run.
  std::uint32_t x = 12345;
  for (char& c : random) {
    x = x * 1103515245u + 12345u;
    c = static_cast<char>(x >> 24);
  }
  struct Case {
    const char* name;
    std::string content;
    const char* reason;
  } cases[] = {
      {"empty", "", "it holds no usable signature record"},
      {"random bytes", random, "not a text file"},
      {"NUL bytes", std::string(4096, '\0'), "not a text file"},
      {"10 MB line", std::string(10u << 20, 'A'), "larger than 4194304 bytes"},
      {"3 MB line", std::string(3u << 20, 'A') + "\n", "a line longer than 4096 bytes"},
      {"no header", "Extension:.jpg\nMax:1\nHeader:\nOffset:1\n\n\n",
       "it holds no usable signature record"},
      {"offset 0", "Extension:.jpg\nMax:1\nHeader:FF\nOffset:0\n\n\n",
       "it holds no usable signature record"},
      {"prose", "Dear reader,\nthis is not\na signature file\nat all.\n",
       "it holds no usable signature record"},
  };
  for (const auto& c : cases) {
    test::TempDir dir;
    for (const char* name : carving::kStartupCheckedFiles) test::writeFile(dir / name, kRecord);
    // Only the photo advance file is replaced, so the message must name that one.
    test::writeFile(dir / carving::kPhotoAdvanceFile, c.content);
    EXPECT_EQ(carving::checkStartupSignatureFiles(dir.path()),
              "Couldn't open source file: " + (dir / carving::kPhotoAdvanceFile).string() + ": " +
                  c.reason)
        << c.name;
  }
}

}  // namespace
}  // namespace quendrix::startup
