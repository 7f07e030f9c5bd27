/*
 * Drives the photo, video, signature and types commands against a 200-sector image. Its bytes are
 * all 0x01 except for four-byte markers at chosen sectors, and the signature files are written
 * into the test's own program folder. CarvingCli builds that folder and the image, and run()
 * passes the folder as exeFolder, so the records written here decide what is found. Tests compare
 * carved files with slices of the image and check the folder layout under dest, the messages and
 * the exit codes. One test calls reportOutcome directly with a hand-filled SearchOutcome.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "carving/signature_file_names.hpp"
#include "carving_cli.hpp"
#include "commands.hpp"
#include "support/cli_run.hpp"
#include "support/temp_dir.hpp"

namespace quendrix::cli {
namespace {

// Sector size used both to place markers and to cut the expected slices: sector n starts at byte n
// * 512.
constexpr std::size_t kS = 512;

// One record in the signature file text format. The header is hex text, and every record here
// shares the same Offset and Maximum size.
std::string record(const std::string& ext, const std::string& header, const std::string& desc) {
  return "Extension:" + ext + "\nMaximum size:99999999\nHeader:" + header +
         "\nOffset:1\nReserved:\nDescription:" + desc + "\n";
}

// A program folder with signature files of its own and a small image to carve.
struct CarvingCli {
  // dir must be declared before image and dest, because members are built in declaration order and
  // both paths are built from it.
  test::TempDir dir;
  std::filesystem::path image = dir / "card.img";
  std::filesystem::path dest = dir / "out";
  // The 0x01 filler holds none of the markers, so files can only start where a marker is written.
  std::string bytes = std::string(200 * kS, '\x01');

  // Writes six signature files, one of them empty, then puts a marker at the start of sectors 3,
  // 40, 80, 100, 120 and 150 before writing the image.
  CarvingCli() {
    test::writeFile(dir / carving::kPhotoGeneralFile,
                    record(".jpg", "514A5047", "JPEG") + record(".png", "51504E47", "PNG"));
    test::writeFile(dir / carving::kPhotoAdvanceFile, record(".jpg", "514A5848", "JPEG more"));
    test::writeFile(dir / carving::kVideoFile,
                    record(".mp4", "514D5034", "MPEG-4 video") + record(".avi", "51415649", "AVI"));
    test::writeFile(dir / carving::kVideoAdvanceFile, record(".mov", "514D4F56", "QuickTime"));
    test::writeFile(dir / carving::kSignatureFile, record(".pdf", "51504446", "PDF document"));
    test::writeFile(dir / carving::kSignatureAdvanceFile, "");
    bytes.replace(3 * kS, 4, "QJPG");
    bytes.replace(40 * kS, 4, "QPNG");
    bytes.replace(80 * kS, 4, "QJXH");
    bytes.replace(100 * kS, 4, "QMP4");
    bytes.replace(120 * kS, 4, "QMOV");
    bytes.replace(150 * kS, 4, "QPDF");
    test::writeFile(image, bytes);
    std::filesystem::create_directory(dest);
  }

  // interrupted sets stopBeforeStart, so the stop is already requested when the command begins.
  test::CliRun run(std::vector<std::string> args, bool interrupted = false) {
    test::CliRunOptions o;
    o.exeFolder = dir.path();
    o.quiet = true;
    o.stopBeforeStart = interrupted;
    return test::runQuendrix(std::move(args), o);
  }
  // Every search writes below dest/Quendrix (Photo and Video)/<search name>, with the pass folders
  // under that.
  std::filesystem::path root(const char* mode) const {
    return dest / "Quendrix (Photo and Video)" / mode;
  }
};

// With --raw-extents a file runs to the next header its own pass knows, or to the end of the
// range. The jpg at sector 3 stops at 40, which is 37 sectors. The png at 40 runs to sector 200,
// past the marker at 80, which only the thorough pass finds and files under Omitted.
TEST(CarvingCommandsTest, PhotoCarvesBothPassesAndSaysWhere) {
  CarvingCli cli;
  auto r = cli.run({"photo", cli.image.string(), "--dest", cli.dest.string(), "--raw-extents"});
  ASSERT_EQ(r.code, kExitOk) << r.err;
  const auto root = cli.root("Photo Search");
  EXPECT_EQ(test::readFile(root / "General" / "jpg" / "GNDR00001.jpg"),
            cli.bytes.substr(3 * kS, 37 * kS));
  EXPECT_EQ(test::readFile(root / "General" / "png" / "GNDR00002.png"), cli.bytes.substr(40 * kS));
  EXPECT_EQ(test::readFile(root / "Omitted" / "jpg" / "THDR00001.jpg"), cli.bytes.substr(80 * kS));
  EXPECT_NE(r.out.find("Saved under: " + root.string()), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Searching of files in specified disk sectors is completed."),
            std::string::npos);

  // --no-thorough drops the Omitted pass, and --start 10 --end 60 narrows the range. The jpg at 3
  // is then outside it, the png at 40 is numbered 00001 and stops at 60, which is 20 sectors.
  CarvingCli quick;
  r = quick.run({"photo", quick.image.string(), "--dest", quick.dest.string(), "--no-thorough",
                 "--start", "10", "--end", "60", "--raw-extents"});
  ASSERT_EQ(r.code, kExitOk) << r.err;
  EXPECT_FALSE(std::filesystem::exists(quick.root("Photo Search") / "Omitted"));
  EXPECT_EQ(test::readFile(quick.root("Photo Search") / "General" / "png" / "GNDR00001.png"),
            quick.bytes.substr(40 * kS, 20 * kS));
}

TEST(CarvingCommandsTest, VideoAndSignatureCarveTheTickedTypes) {
  CarvingCli cli;
  // --types matches extensions in any case. Only mp4 and mov are carved, AVI gets no folder, and
  // video files are named in upper case.
  auto r = cli.run({"video", cli.image.string(), "--dest", cli.dest.string(), "--types", "mp4,MOV",
                    "--raw-extents"});
  ASSERT_EQ(r.code, kExitOk) << r.err;
  EXPECT_EQ(test::readFile(cli.root("Video Search") / "General" / "MP4" / "MP400001.MP4"),
            cli.bytes.substr(100 * kS));
  EXPECT_EQ(test::readFile(cli.root("Video Search") / "Omitted" / "MOV" / "MOV00001.MOV"),
            cli.bytes.substr(120 * kS));
  EXPECT_FALSE(std::filesystem::exists(cli.root("Video Search") / "General" / "AVI"));
  r = cli.run({"signature", cli.image.string(), "--dest", cli.dest.string(), "--raw-extents"});
  ASSERT_EQ(r.code, kExitOk) << r.err;
  EXPECT_TRUE(
      std::filesystem::exists(cli.root("Signature Search") / "General" / "PDF" / "PDF00001.PDF"));
}

// By default a file ends where its format ends; --raw-extents keeps every byte up to the end
// of the range. Each search writes its report beside its pass folders, or where --report says.
TEST(CarvingCommandsTest, FilesEndWhereTheirFormatEndsUnlessRawExtentsAreAsked) {
  // The photo general file is replaced by a single GIF record, and a 14-byte GIF is placed at
  // sector 160. Without --raw-extents the carved file is exactly those 14 bytes.
  CarvingCli cli;
  test::writeFile(cli.dir / carving::kPhotoGeneralFile, record(".gif", "474946383961", "GIF"));
  const std::string gif("GIF89a\x01\x00\x01\x00\x00\x00\x00\x3B", 14);
  cli.bytes.replace(160 * kS, gif.size(), gif);
  test::writeFile(cli.image, cli.bytes);
  const auto file = cli.root("Photo Search") / "General" / "gif" / "GNDR00001.gif";
  auto r = cli.run({"photo", cli.image.string(), "--dest", cli.dest.string(), "--no-thorough"});
  ASSERT_EQ(r.code, kExitOk) << r.err;
  EXPECT_EQ(test::readFile(file), gif);
  // With no --report the report is report.xml beside the pass folders, and it names each file by
  // its path below the search folder.
  const auto beside = cli.root("Photo Search") / "report.xml";
  EXPECT_NE(r.out.find("Report: " + beside.string()), std::string::npos) << r.out;
  EXPECT_NE(test::readFile(beside).find("<filename>General/gif/GNDR00001.gif</filename>"),
            std::string::npos);
  // The second run keeps GNDR00001 and writes GNDR00002 with raw extents, from sector 160 to 200,
  // so 40 sectors. Its report goes to the --report path, where len='20480' is 40 * 512.
  const auto chosen = cli.dir / "chosen.xml";
  r = cli.run({"photo", cli.image.string(), "--dest", cli.dest.string(), "--no-thorough",
               "--raw-extents", "--report", chosen.string()});
  ASSERT_EQ(r.code, kExitOk) << r.err;
  // The first search's file stays; the second one's is numbered after it.
  EXPECT_EQ(test::readFile(file), gif);
  EXPECT_NE(r.err.find("earlier results found in " + cli.root("Photo Search").string()),
            std::string::npos)
      << r.err;
  EXPECT_EQ(test::readFile(file.parent_path() / "GNDR00002.gif").size(), 40 * kS);
  EXPECT_NE(test::readFile(chosen).find("len='20480'"), std::string::npos);
}

TEST(CarvingCommandsTest, RefusedRequests) {
  CarvingCli cli;
  const std::string img = cli.image.string(), dest = cli.dest.string();
  // The quote marks are the Unicode left and right single quotes, and err must match them byte for
  // byte.
  const std::string endMessage =
      "The value of \u2018End Sector\u2019 cannot be less than or equal to the \u2018Start "
      "Sector\u2019 of the Drive.";
  // Each refused request must give its exit code and carry its message in err. An end at or below
  // the start is refused, and so is --end 0 with the default start. End 201 is past the 200
  // sectors of the image. A source that cannot be opened is a failure, not a usage error.
  struct Case {
    std::vector<std::string> args;
    int code;
    std::string message;
  } cases[] = {
      {{"photo", img, "--dest", dest, "--start", "7", "--end", "8"}, kExitUsage, endMessage},
      {{"photo", img, "--dest", dest, "--end", "0"}, kExitUsage, endMessage},
      {{"video", img, "--dest", dest, "--start", "9", "--end", "9"}, kExitUsage, endMessage},
      {{"photo", img, "--dest", dest, "--end", "201"},
       kExitUsage,
       "end sector 201 is beyond the end of " + img + " (200 sectors)"},
      {{"photo", img, "--dest", (cli.dir / "none").string()},
       kExitUsage,
       "destination " + (cli.dir / "none").string() + " does not exist"},
      {{"video", img, "--dest", dest, "--types", ""},
       kExitUsage,
       "Please select at least one Extension type to continue recovery process."},
      {{"video", img, "--dest", dest, "--types", "mp4,xyz"}, kExitUsage, "unknown type 'xyz'"},
      {{"photo", img, "--dest", dest, "--on-read-error", "ignore"}, kExitUsage, ""},
      {{"photo", (cli.dir / "none.img").string(), "--dest", dest}, kExitFailure, "cannot open"},
  };
  // The --on-read-error case expects the empty message, which always matches because find of an
  // empty string returns 0.
  for (const auto& c : cases) {
    auto r = cli.run(c.args);
    EXPECT_EQ(r.code, c.code) << c.args[0] << " " << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
  // A one-sector range passes in the Video search.
  EXPECT_EQ(cli.run({"video", img, "--dest", dest, "--start", "9", "--end", "10"}).code, kExitOk);
  // The case with a missing destination must not have created that folder.
  EXPECT_FALSE(std::filesystem::exists(cli.dir / "none"));
}

// With the stop requested before the start, the photo search prints its stopped line, exits
// kExitInterrupted, and never makes the Omitted folder.
TEST(CarvingCommandsTest, InterruptFinishesAndReportsTheStop) {
  CarvingCli cli;
  auto r = cli.run({"photo", cli.image.string(), "--dest", cli.dest.string()}, true);
  EXPECT_EQ(r.code, kExitInterrupted);
  EXPECT_NE(r.out.find("Searching of files in specified disk sectors is stopped."),
            std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(cli.root("Photo Search") / "Omitted"));
}

// types prints each extension once, upper case, padded to nine columns and followed by its
// description, here in the order AVI, MOV, MP4. With the signature file removed, both types
// signature and a signature search fail, and types photo is a usage error.
TEST(CarvingCommandsTest, TypesListsEachExtensionOnceWithItsDescription) {
  CarvingCli cli;
  auto r = cli.run({"types", "video"});
  ASSERT_EQ(r.code, kExitOk) << r.err;
  EXPECT_EQ(r.out, "AVI      AVI\nMOV      QuickTime\nMP4      MPEG-4 video\n");
  std::filesystem::remove(cli.dir / carving::kSignatureFile);
  r = cli.run({"types", "signature"});
  EXPECT_EQ(r.code, kExitFailure);
  EXPECT_NE(r.err.find("Couldn't open source file: "), std::string::npos);
  r = cli.run({"signature", cli.image.string(), "--dest", cli.dest.string()});
  EXPECT_EQ(r.code, kExitFailure);
  EXPECT_EQ(cli.run({"types", "photo"}).code, kExitUsage);
}

TEST(CarvingCommandsTest, SummarySaysWhatCouldNotBeRead) {
  struct Case {
    const char* name;
    std::uint64_t generalUnreadable, omittedUnreadable;
    bool cancelled;
    std::vector<std::string> lines;  // expected in the output
    std::vector<std::string> absent;
  } cases[] = {
      {"clean", 0, 0, false, {}, {"could not be read", "cancelled"}},
      {"both passes",
       1024,
       512,
       false,
       {"General pass: 1024 sectors could not be read, the first at sector 2048\n",
        "Omitted pass: 512 sectors could not be read, the first at sector 2048\n"},
       {"cancelled"}},
      {"cancelled",
       512,
       0,
       true,
       {"General pass: 512 sectors could not be read, the first at sector 2048\n",
        "The search was cancelled because the source could not be read.\n",
        "Searching of files in specified disk sectors is stopped.\n"},
       {"Omitted pass"}},
  };
  // No search is run here: each case fills only the counts that reportOutcome reads.
  for (const auto& c : cases) {
    CliContext ctx;
    std::ostringstream out;
    ctx.out = &out;
    carving::SearchOutcome outcome;
    outcome.general.unreadableSectors = c.generalUnreadable;
    outcome.omitted.unreadableSectors = c.omittedUnreadable;
    // firstUnreadable is set only when sectors were unreadable, matching the "the first at sector
    // 2048" text expected for that pass.
    if (c.generalUnreadable != 0) outcome.general.firstUnreadable = 2048;
    if (c.omittedUnreadable != 0) outcome.omitted.firstUnreadable = 2048;
    outcome.general.cancelledOnReadError = c.cancelled;
    // stopped follows cancelled, so the cancelled case gets both the cancel line and the stopped
    // line and returns kExitFailure, while the others return kExitOk.
    outcome.stopped = c.cancelled;
    const int code = reportOutcome(ctx, outcome, "Photo Search");
    EXPECT_EQ(code, c.cancelled ? kExitFailure : kExitOk) << c.name;
    for (const auto& line : c.lines) {
      EXPECT_NE(out.str().find(line), std::string::npos) << c.name << ": " << out.str();
    }
    for (const auto& text : c.absent) {
      EXPECT_EQ(out.str().find(text), std::string::npos) << c.name << ": " << out.str();
    }
  }
}

}  // namespace
}  // namespace quendrix::cli
