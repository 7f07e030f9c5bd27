/*
 * Drives CarvingEngine::runPass over in-memory images through a Harness. The Harness supplies a
 * memory source, a scripted answer to read failures, a progress hook and a replaceable output
 * opener, and it records every finished file and output error. Each test builds an image whose
 * sectors differ by fill byte, writes record headers at chosen sectors, and compares the carved
 * files byte for byte with slices of that image. The tests treat 512 sectors, kB bytes, as one
 * block, and place headers, size limits, stops and read failures at block edges. Names, folders
 * and the event stream are checked the same way.
 */
#include "carving/carving_engine.hpp"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <map>

#include "support/memory_device.hpp"
#include "support/temp_dir.hpp"

namespace quendrix::carving {
namespace {

// kS is one sector in bytes; kB is one block of 512 sectors, 262144 bytes.
constexpr std::size_t kS = 512;
constexpr std::size_t kB = 512 * kS;

// Sector i is filled with one byte from 0xC0 up, which no test header uses.
std::string image(std::size_t sectors) {
  std::string img(sectors * kS, '\0');
  for (std::size_t i = 0; i < sectors; ++i) {
    std::fill_n(img.begin() + static_cast<std::ptrdiff_t>(i * kS), kS,
                static_cast<char>(0xC0 + i % 60));
  }
  return img;
}

void put(std::string& img, std::size_t sector, std::size_t offset, const std::string& bytes) {
  // Overwrites bytes in place at the given offset within a sector, so the image keeps its length.
  img.replace(sector * kS + offset, bytes.size(), bytes);
}

SignatureList signatures(std::initializer_list<std::array<const char*, 4>> records) {
  SignatureList list;
  // Each record is an extension, a maximum size as text, a header as hex text and an offset as
  // decimal text; the tests pair offset 1 with a header written at byte 0 of a sector.
  for (const auto& [ext, max, header, offset] : records) {
    FileType1 r;
    r.extension = ext;
    r.maxSizeText = max;
    setHeaderFromText(r, header);
    r.offset = parseDecimalInt(offset);
    list.append(r);
  }
  return list;
}

// Returns the configured choice to every read-failure question and counts how many times it was
// asked.
class ScriptedDecision final : public storage::MediaRemovedDecision {
 public:
  storage::MediaRemovedChoice choice = storage::MediaRemovedChoice::Dismissed;
  int asked = 0;
  storage::MediaRemovedChoice decide() override {
    ++asked;
    return choice;
  }
};

struct Done {
  std::string extension, name;
  std::filesystem::path path;
  PassKind pass;
};

// Calls its hook with the sectors done after every block.
struct HookedProgress final : ProgressSink {
  std::function<void(std::uint64_t)> hook;
  void progress(std::uint64_t done, std::uint64_t, std::uint64_t) override {
    if (hook) hook(done);
  }
};

// Holds everything the engine is given; a test sets the opener's image and hooks, the progress
// hook, the decision, openOutput, onFinished and observers before calling run.
struct Harness {
  test::TempDir dir;
  test::MemoryOpener opener;
  HookedProgress progress;
  ScriptedDecision decision;
  std::vector<Done> done;
  std::vector<std::string> errors;
  // Defaults to the real output opener; tests replace it to inject open or write failures for
  // chosen paths.
  OutputOpener openOutput = openOutputFile;
  std::function<void(const FinishedFile&)> onFinished;
  std::vector<CarvingEventSink*> observers;
  std::stop_source stop;

  // Builds new services and a new engine on every call; only the opener, the decision counter, the
  // done and errors lists and the folder carry over between calls.
  PassResult run(CarvingVariant variant, const SignatureList& list, std::uint64_t start,
                 std::uint64_t end) {
    CarvingServices services;
    services.opener = &opener;
    services.progress = &progress;
    services.mediaRemoved = &decision;
    services.openOutput = openOutput;
    // Each finished file is copied into done before the test's own onFinished hook runs, so the
    // hook sees it already counted.
    services.finished = [this](const FinishedFile& f) {
      done.push_back({std::string(f.extension), std::string(f.name), f.path, f.pass});
      if (onFinished) onFinished(f);
    };
    services.outputError = [this](std::string_view m) { errors.emplace_back(m); };
    services.observers = observers;
    services.extent = CarvedExtent::Raw;  // the headers here start no real files
    CarvingEngine engine(services);
    ExtensionTable table;
    // Photo adds each bare extension through addDistinct, while FileType adds the upper-case form
    // only if it is not already present, so duplicate records share one name.
    for (const auto& r : list.records()) {
      const std::string bare = r.extension.substr(1);
      if (variant == CarvingVariant::Photo) {
        table.addDistinct(bare);
      } else if (!table.findExact(upperAscii(bare))) {
        table.add(upperAscii(bare));
      }
    }
    PhotoNamer photo(table);
    FileTypeNamer fileType(table);
    PassRequest request;
    request.variant = variant;
    request.devicePath = "memory";
    request.startSector = start;
    request.endSector = end;
    request.modeName = "Video";
    request.searchRoot = dir / "root";
    request.signatures = &list;
    // The namer follows the variant, which gives names like GNDR00001.jpg for Photo and
    // JPG00001.JPG for FileType in the tests below.
    request.namer = variant == CarvingVariant::Photo ? static_cast<CarvedNamer*>(&photo)
                                                     : static_cast<CarvedNamer*>(&fileType);
    // The stop source stays in the harness, so hooks can request a stop in the middle of a pass.
    return engine.runPass(request, stop.get_token());
  }

  // Reads the bytes of the i-th finished file; at() throws if fewer files finished.
  std::string content(std::size_t i) const { return test::readFile(done.at(i).path); }
};

const std::string kA = "QJPA";  // headers of the tests' records
const std::string kB2 = "QNPB";

TEST(CarvingEngineTest, HeaderInLastSectorOfABlockThenFirstOfTheNext) {
  Harness h;
  auto img = image(1024);
  put(img, 511, 0, kA);
  put(img, 512, 0, kB2);
  h.opener.set(img);
  auto list =
      signatures({{".jpg", "99999999", "514A5041", "1"}, {".png", "99999999", "514E", "1"}});
  // The first file runs from sector 511 only up to the next header at 512, so it is one sector
  // long; the second runs from 512 to the end of the 1024-sector image.
  auto r = h.run(CarvingVariant::Photo, list, 0, 1024);
  EXPECT_FALSE(r.stopped);
  ASSERT_EQ(h.done.size(), 2u);
  EXPECT_EQ(h.done[0].name, "GNDR00001.jpg");
  EXPECT_TRUE(h.content(0) == img.substr(511 * kS, kS));
  EXPECT_EQ(h.done[1].name, "GNDR00002.png");
  EXPECT_TRUE(h.content(1) == img.substr(512 * kS));
  // Photo files are stored under root/General/<extension>/.
  EXPECT_EQ(h.done[0].path, h.dir / "root" / "General" / "jpg" / "GNDR00001.jpg");
}

TEST(CarvingEngineTest, TwoMatchingRecordsPerVariant) {
  auto img = image(40);
  put(img, 10, 0, "QRAS");
  put(img, 20, 0, "QEND");
  // The longer header is listed second; offset 5 comes first in the offset list.
  auto list = signatures({{".six", "9999999", "4153", "3"},
                          {".one", "9999999", "5152", "1"},
                          {".two", "9999999", "51524153", "1"},
                          {".end", "9999999", "51454E44", "1"}});
  {
    Harness h;
    h.opener.set(img);
    // Photo must carve only one file at sector 10, from the first record in offset-list order,
    // ending at the header at sector 20 after 10 sectors.
    h.run(CarvingVariant::Photo, list, 0, 40);
    ASSERT_EQ(h.done.size(), 2u);
    EXPECT_EQ(h.done[0].name, "GNDR00001.six");  // first in offset-list order
    EXPECT_TRUE(h.content(0) == img.substr(10 * kS, 10 * kS));
  }
  {
    Harness h;
    h.opener.set(img);
    // FileType carves one file for each record matching at sector 10, each 10 sectors long, plus
    // the file at sector 20: four in all.
    auto r = h.run(CarvingVariant::FileType, list, 0, 40);
    ASSERT_EQ(h.done.size(), 4u);
    EXPECT_EQ(r.filesFinished, 4u);
    std::vector<std::string> names;
    for (std::size_t i = 0; i < 3; ++i) {
      names.push_back(h.done[i].name);
      EXPECT_TRUE(h.content(i) == img.substr(10 * kS, 10 * kS)) << h.done[i].name;
    }
    EXPECT_EQ(names, (std::vector<std::string>{"SIX00001.SIX", "ONE00001.ONE", "TWO00001.TWO"}));
    EXPECT_EQ(h.done[0].extension, "SIX");
  }
}

TEST(CarvingEngineTest, MoreThanThirtyFilesInOneSector) {
  auto img = image(8);
  put(img, 2, 0, "QQ");
  SignatureList list;
  for (int i = 0; i < 40; ++i) {
    FileType1 r;
    r.extension = ".t" + std::to_string(i);
    r.maxSizeText = "100000";
    setHeaderFromText(r, "51");
    r.offset = 1;
    list.append(r);
  }
  Harness h;
  h.opener.set(img);
  // All 40 records share one header, so 40 files start at sector 2 and each runs to the end of the
  // 8-sector image.
  h.run(CarvingVariant::FileType, list, 0, 8);
  ASSERT_EQ(h.done.size(), 40u);
  for (std::size_t i = 0; i < 40; ++i) EXPECT_TRUE(h.content(i) == img.substr(2 * kS));
}

TEST(CarvingEngineTest, MaximumSizesCutFilesAtBlockEnds) {
  struct Case {
    const char* max;
    std::size_t header;
    std::size_t nextHeader;  // 0: none
    std::size_t from, length;
  } cases[] = {
      {"1000", 0, 0, 0, 1000},  // below the first block's part
      {"262144", 0, 0, 0, kB},  // exactly one block
      {"393216", 0, 0, 0, kB},  // cut at the last block end before it
      {"786432", 256, 0, 256 * kS, kB / 2 + 2 * kB},
      {"0", 5, 0, 0, 0},              // a maximum of 0: nothing at all
      {"1000", 0, 100, 0, 100 * kS},  // a header in the same block ends it there
      // A file that reaches its maximum at a block end is finished there: a header in a
      // later block adds nothing (it used to append that block's bytes after a gap, or
      // for a maximum of 0 the bytes before a header far away).
      {"0", 0, 1024 + 3, 0, 0},
      {"1000", 0, 512 + 100, 0, 1000},
      {"1000", 3, 2 * 512 + 7, 3 * kS, 1000},
      {"262144", 0, 512 + 3, 0, kB},
      {"524288", 256, 3 * 512 + 3, 256 * kS, kB / 2 + kB},  // grows one block, then is cut
  };
  // Worked example for the 786432 row, which is 3 blocks: the file starts halfway into block 0 at
  // sector 256 with kB/2 bytes, then gains whole blocks while it stays within the maximum; kB/2 +
  // 2kB fits, but a third block would make 3.5 blocks, so it ends at 2.5 blocks. A maximum below
  // the first block's part, as in the 1000 row, cuts the file at exactly that many bytes.
  for (const auto& c : cases) {
    Harness h;
    auto img = image(4 * 512);
    put(img, c.header, 0, kA);
    if (c.nextHeader != 0) put(img, c.nextHeader, 0, kB2);
    h.opener.set(img);
    // The .png record lets kB2 act as a header that ends the .jpg file where it lies, as in the
    // row with nextHeader 100; only the .jpg file is checked.
    auto list = signatures({{".jpg", c.max, "514A5041", "1"}, {".png", "0", "514E", "1"}});
    h.run(CarvingVariant::Photo, list, 0, 4 * 512);
    ASSERT_FALSE(h.done.empty());
    EXPECT_TRUE(h.content(0) == img.substr(c.from, c.length))
        << c.max << " " << c.header << " got " << h.content(0).size();
  }
}

TEST(CarvingEngineTest, ShortFinalBlockIsSearchedAndWrittenUpToTheEnd) {
  Harness h;
  auto img = image(700);
  put(img, 120, 0, kA);
  put(img, 650, 0, kB2);  // beyond the end of the range
  h.opener.set(img);
  auto list = signatures({{".jpg", "99999999", "514A5041", "1"}, {".png", "99999", "514E", "1"}});
  // The range from 100 to 640 is 540 sectors: a full block up to 612, then a short block of 28
  // sectors; the file from 120 runs to 640, 520 sectors, and the header at 650 lies outside the
  // range.
  h.run(CarvingVariant::Photo, list, 100, 640);
  ASSERT_EQ(h.done.size(), 1u);
  EXPECT_TRUE(h.content(0) == img.substr(120 * kS, 520 * kS));
}

TEST(CarvingEngineTest, HeaderMustLieInsideTheBlock) {
  struct Case {
    std::size_t sector;
    bool found;
  } cases[] = {{100, true}, {510, true}, {511, false}};
  for (const auto& c : cases) {
    Harness h;
    auto img = image(1024);
    // The 8-byte header covers bytes 508 to 515. At sector 510 it ends in sector 511, in the same
    // block; at 511 it runs into sector 512, in the next block, and must not be found.
    put(img, c.sector, 508, "QLONGHDR");  // offset 509: reaches into the next sector
    h.opener.set(img);
    auto list = signatures({{".raw", "99999999", "5184C053EBA0AE68", "509"}});
    h.run(CarvingVariant::FileType, list, 0, 1024);
    EXPECT_EQ(h.done.size(), c.found ? 1u : 0u) << c.sector;
  }
}

TEST(CarvingEngineTest, StopInTheMiddleOfABlock) {
  auto img = image(3 * 512);
  put(img, 3, 0, kA);
  put(img, 512 + 10, 0, kB2);
  auto list =
      signatures({{".jpg", "99999999", "514A5041", "1"}, {".png", "99999999", "514E", "1"}});
  {
    // Stop arrives after the second block: the file keeps those two blocks.
    Harness h;
    auto one = image(3 * 512);
    put(one, 3, 0, kA);
    h.opener.set(one);
    h.progress.hook = [&h](std::uint64_t done) {
      // Progress reports 1024 sectors after the second block, so the file from sector 3 keeps 1024
      // - 3 = 1021 sectors.
      if (done == 2 * 512) h.stop.request_stop();
    };
    auto r = h.run(CarvingVariant::Photo, list, 0, 3 * 512);
    EXPECT_TRUE(r.stopped);
    ASSERT_EQ(h.done.size(), 1u);
    EXPECT_TRUE(h.content(0) == one.substr(3 * kS, 2 * kB - 3 * kS));
  }
  for (auto variant : {CarvingVariant::Photo, CarvingVariant::FileType}) {
    // Stop arrives as the first file is finished at the second header: the new file is empty.
    Harness h;
    h.opener.set(img);
    // The stop is requested as the first file ends at the header at sector 522; that file holds
    // 519 sectors, kB + 7*kS, and the file just started must be finished empty.
    h.onFinished = [&h](const FinishedFile&) { h.stop.request_stop(); };
    auto r = h.run(variant, list, 0, 3 * 512);
    EXPECT_TRUE(r.stopped);
    ASSERT_EQ(h.done.size(), 2u);
    EXPECT_TRUE(h.content(0) == img.substr(3 * kS, kB + 7 * kS));
    EXPECT_EQ(h.content(1), "");
  }
}

TEST(CarvingEngineTest, OutputThatCannotBeOpenedStopsTheSearch) {
  struct Case {
    int error;
    bool fileInTheWay;
    const char* savedAs;  // nullptr: the search stops
  } cases[] = {
      {ENOSPC, false, nullptr},
      {EACCES, true, "GNDR00002.jpg"},  // a file in the way that cannot be replaced
      {EPERM, true, "GNDR00002.jpg"},
      {EACCES, false, nullptr},  // the folder itself refuses: no other name helps
  };
  for (const auto& c : cases) {
    Harness h;
    auto img = image(8);
    put(img, 1, 0, kA);
    h.opener.set(img);
    const auto blocked = h.dir / "root" / "General" / "jpg" / "GNDR00001.jpg";
    if (c.fileInTheWay) {
      std::filesystem::create_directories(blocked.parent_path());
      test::writeFile(blocked, "old");
    }
    // Only the first name fails, with the case's errno; every other path opens normally.
    h.openOutput = [&](const std::filesystem::path& p, int& error) -> std::FILE* {
      if (p == blocked) {
        error = c.error;
        return nullptr;
      }
      return openOutputFile(p, error);
    };
    auto list = signatures({{".jpg", "99999999", "514A5041", "1"}});
    auto r = h.run(CarvingVariant::Photo, list, 0, 8);
    // No space, or a folder that refuses, ends the pass with the one output-failure message and no
    // file; a refused existing file is passed over for the next number.
    if (c.savedAs == nullptr) {
      EXPECT_TRUE(r.stopped && r.outputFailed) << c.error;
      ASSERT_EQ(h.errors.size(), 1u);
      EXPECT_EQ(h.errors[0], kOutputFailureMessage);
      EXPECT_TRUE(h.done.empty());
    } else {
      EXPECT_FALSE(r.stopped);
      ASSERT_EQ(h.done.size(), 1u);
      EXPECT_EQ(h.done[0].name, c.savedAs);
      EXPECT_TRUE(h.content(0) == img.substr(kS));
    }
  }
}

TEST(CarvingEngineTest, FailedWriteStopsTheSearch) {
  Harness h;
  auto img = image(2048);
  put(img, 1, 0, kA);
  put(img, 1500, 0, kB2);
  h.opener.set(img);
  // Every output goes to /dev/full, where writes fail for lack of space; the stream is unbuffered
  // so the failure shows on the write itself and not later at close.
  h.openOutput = [](const std::filesystem::path&, int& error) -> std::FILE* {
    std::FILE* f = std::fopen("/dev/full", "wb");
    error = errno;
    if (f) std::setvbuf(f, nullptr, _IONBF, 0);
    return f;
  };
  auto list =
      signatures({{".jpg", "99999999", "514A5041", "1"}, {".png", "99999999", "514E", "1"}});
  auto r = h.run(CarvingVariant::Photo, list, 0, 2048);
  EXPECT_TRUE(r.stopped && r.outputFailed);
  // The pass stops during the first file, so the header at sector 1500 is never reached.
  EXPECT_EQ(r.filesStarted, 1u);
  // The file that failed is not counted as carved.
  EXPECT_EQ(r.filesFinished, 0u);
  EXPECT_TRUE(h.done.empty());
  ASSERT_EQ(h.errors.size(), 1u);
  EXPECT_EQ(h.errors[0], kOutputFailureMessage);
}

TEST(CarvingEngineTest, OnlyFilesWrittenWholeCountWhenTheDestinationFills) {
  Harness h;
  auto img = image(2048);
  put(img, 1, 0, kA);
  put(img, 100, 0, kB2);
  h.opener.set(img);
  int opens = 0;
  // The first file opens for real; every later file goes to /dev/full.
  h.openOutput = [&opens](const std::filesystem::path& p, int& error) -> std::FILE* {
    if (++opens == 1) return openOutputFile(p, error);
    std::FILE* f = std::fopen("/dev/full", "wb");  // the second file finds the disk full
    error = errno;
    if (f) std::setvbuf(f, nullptr, _IONBF, 0);
    return f;
  };
  auto list =
      signatures({{".jpg", "99999999", "514A5041", "1"}, {".png", "99999999", "514E", "1"}});
  auto r = h.run(CarvingVariant::Photo, list, 0, 2048);
  EXPECT_TRUE(r.outputFailed);
  EXPECT_EQ(r.filesStarted, 2u);
  EXPECT_EQ(r.filesFinished, 1u);
  ASSERT_EQ(h.done.size(), 1u);
  EXPECT_EQ(h.done[0].name, "GNDR00001.jpg");
  // The first file runs from sector 1 to the second header at sector 100, 99 sectors, and is the
  // only one counted as finished.
  EXPECT_TRUE(h.content(0) == img.substr(kS, 99 * kS));
}

TEST(CarvingEngineDeathTest, ShortWriteAtTheFileSizeLimitStopsTheSearch) {
  // The threadsafe style runs the child as a new run of the test binary, so the limit set inside
  // carveWithLimit applies only to that child.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  auto img = image(2048);
  put(img, 1, 0, kA);
  put(img, 1500, 0, kB2);
  auto list =
      signatures({{".jpg", "99999999", "514A5041", "1"}, {".png", "99999999", "514E", "1"}});
  auto carveWithLimit = [&] {
    // With SIGXFSZ ignored, a write past the file-size limit returns short or fails instead of
    // killing the process.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    // 100000 bytes is less than one block, so the first file's first block cannot be written
    // whole.
    limit.rlim_cur = limit.rlim_max = 100000;
    setrlimit(RLIMIT_FSIZE, &limit);
    Harness h;
    h.opener.set(img);
    auto r = h.run(CarvingVariant::Photo, list, 0, 2048);
    const bool ok = r.outputFailed && h.errors.size() == 1 && r.filesStarted == 1 &&
                    r.filesFinished == 0 && h.done.empty();
    // The child has no gtest reporting of its own, so it reports the combined result through its
    // exit code.
    std::exit(ok ? 0 : 1);
  };
  EXPECT_EXIT(carveWithLimit(), ::testing::ExitedWithCode(0), "");
}

TEST(CarvingEngineTest, ReadFailuresFollowTheUsersChoice) {
  // Large enough that a failing read is asked about; only the first MiBs hold data.
  constexpr std::uint64_t kSectors = kAskOnReadFailureSectors + 8 * 512;
  auto img = image(16 * 512);
  put(img, 0, 0, kA);
  struct Case {
    storage::MediaRemovedChoice choice;
    bool failOnce;
    int asked;
    bool stopped;
    bool blockZeroed;  // the failed block reached the file as zeros
    std::uint64_t unreadable;
  } cases[] = {
      {storage::MediaRemovedChoice::Dismissed, false, 2, false, true, 1024},
      {storage::MediaRemovedChoice::Retry, true, 2, false, false, 0},
      {storage::MediaRemovedChoice::Retry, false, 2, false, true, 1024},
      {storage::MediaRemovedChoice::RetryAlways, false, 1, false, true, 1024},
      {storage::MediaRemovedChoice::Cancel, false, 1, true, false, 512},
  };
  for (const auto& c : cases) {
    Harness h;
    h.opener.set(img);
    // The opener reports kSectors sectors although the image holds only 16 blocks of data.
    h.opener.size = kSectors * kS;
    h.decision.choice = c.choice;
    std::map<std::uint64_t, int> failures;
    // Reads at blocks 2 and 5 fail; with failOnce, each fails only on its first try, so a retry
    // succeeds.
    h.opener.hook = [&](std::uint64_t offset) {
      if (offset != 2 * kB && offset != 5 * kB) return true;
      return c.failOnce ? failures[offset]++ > 0 : false;
    };
    // 2097152 bytes is 8 blocks, so the file from sector 0 spans blocks 0 to 7 and includes both
    // failing blocks.
    auto list = signatures({{".jpg", "2097152", "514A5041", "1"}});
    auto r = h.run(CarvingVariant::Photo, list, 0, kSectors);
    // The row's index is streamed with each check so a failure names its row.
    const int caseNo = static_cast<int>(&c - cases);
    EXPECT_EQ(h.decision.asked, c.asked) << caseNo;
    EXPECT_EQ(r.stopped, c.stopped) << caseNo;
    EXPECT_EQ(r.cancelledOnReadError, c.stopped) << caseNo;
    EXPECT_EQ(r.unreadableSectors, c.unreadable) << caseNo;
    // Both failed blocks count 512 sectors each, 1024 in all, and the first one starts at sector 2
    // * 512 = 1024; Cancel stops at the first one, so only 512 are counted.
    EXPECT_EQ(r.firstUnreadable,
              c.unreadable != 0 ? std::optional<std::uint64_t>(2 * 512) : std::nullopt)
        << caseNo;
    ASSERT_EQ(h.done.size(), 1u) << caseNo;
    // Cancel at block 2 leaves the first two blocks in the file; every other row keeps all 8, with
    // failed blocks as zeros where the read was never retried successfully.
    std::string expected = img.substr(0, c.stopped ? 2 * kB : 8 * kB);
    if (c.blockZeroed) {
      std::fill_n(expected.begin() + 2 * kB, kB, '\0');
      std::fill_n(expected.begin() + 5 * kB, kB, '\0');
    }
    EXPECT_TRUE(h.content(0) == expected) << caseNo;
  }
}

TEST(CarvingEngineTest, ReadFailureNearTheEndIsTakenAsZerosWithoutAsking) {
  Harness h;
  auto img = image(4 * 512);
  put(img, 0, 0, kA);
  h.opener.set(img);
  // Only block 1 fails; the test expects it to be zero-filled and counted, with no question asked.
  h.opener.hook = [](std::uint64_t offset) { return offset != kB; };
  auto list = signatures({{".jpg", "99999999", "514A5041", "1"}});
  auto r = h.run(CarvingVariant::Photo, list, 0, 4 * 512);
  EXPECT_EQ(h.decision.asked, 0);
  // Not asked about, but counted.
  EXPECT_EQ(r.unreadableSectors, 512u);
  EXPECT_EQ(r.firstUnreadable, std::optional<std::uint64_t>(512));
  ASSERT_EQ(h.done.size(), 1u);
  std::string expected = img;
  std::fill_n(expected.begin() + kB, kB, '\0');
  EXPECT_TRUE(h.content(0) == expected);
}

TEST(CarvingEngineTest, SourceThatCannotBeOpened) {
  auto list = signatures({{".jpg", "99999999", "514A5041", "1"}});
  {
    Harness h;
    // Every open fails; the Cancel answer is asked for once and stops the pass.
    h.opener.openHook = [] { return false; };
    h.decision.choice = storage::MediaRemovedChoice::Cancel;
    auto r = h.run(CarvingVariant::Photo, list, 0, 100);
    EXPECT_TRUE(r.stopped);
    EXPECT_TRUE(r.cancelledOnReadError);
    EXPECT_EQ(h.decision.asked, 1);
  }
  {
    // Retry opens it again.
    Harness h;
    auto img = image(100);
    put(img, 4, 0, kA);
    h.opener.set(img);
    // opens counts open attempts, so the first fails and the retry succeeds.
    h.opener.openHook = [&h] { return h.opener.opens > 1; };
    h.decision.choice = storage::MediaRemovedChoice::Retry;
    auto r = h.run(CarvingVariant::Photo, list, 0, 100);
    EXPECT_FALSE(r.stopped);
    ASSERT_EQ(h.done.size(), 1u);
    EXPECT_TRUE(h.content(0) == img.substr(4 * kS));
  }
}

TEST(CarvingEngineTest, EmptyListSkipsAFileTypePassOnly) {
  SignatureList empty;
  Harness h;
  h.opener.set(image(10));
  // With no records, a FileType pass does not run; a Photo pass still runs and creates its General
  // folder.
  EXPECT_FALSE(h.run(CarvingVariant::FileType, empty, 0, 10).ran);
  EXPECT_TRUE(h.run(CarvingVariant::Photo, empty, 0, 10).ran);
  EXPECT_TRUE(std::filesystem::is_directory(h.dir / "root" / "General"));
}

}  // namespace
}  // namespace quendrix::carving

namespace quendrix::carving {
namespace {

// A file the system will not let anyone replace, root included.
class ImmutableFile {
 public:
  // Writes keep to the file and sets the immutable flag; ok_ records whether chattr succeeded.
  explicit ImmutableFile(std::filesystem::path path) : path_(std::move(path)) {
    std::filesystem::create_directories(path_.parent_path());
    test::writeFile(path_, "keep");
    ok_ = std::system(("chattr +i '" + path_.string() + "' 2>/dev/null").c_str()) == 0;
  }
  // Clears the flag only if it was set, so the TempDir can remove the file afterwards.
  ~ImmutableFile() {
    if (ok_) std::system(("chattr -i '" + path_.string() + "'").c_str());
  }
  bool ok() const { return ok_; }

 private:
  std::filesystem::path path_;
  bool ok_ = false;
};

TEST(CarvingEngineTest, FileInTheWayIsSkippedByTakingTheNextNumber) {
  struct Case {
    CarvingVariant variant;
    const char* blocked;
    const char* savedAs;
  } cases[] = {{CarvingVariant::Photo, "jpg/GNDR00001.jpg", "GNDR00002.jpg"},
               {CarvingVariant::FileType, "JPG/JPG00001.JPG", "JPG00002.JPG"}};
  for (const auto& c : cases) {
    Harness h;
    auto img = image(8);
    put(img, 1, 0, kA);
    h.opener.set(img);
    // The first name the pass would take is held by an immutable file, so the file must be saved
    // under the next number and the old content must stay keep.
    ImmutableFile blocked(h.dir / "root" / "General" / c.blocked);
    if (!blocked.ok()) GTEST_SKIP() << "chattr +i is not available here";
    auto list = signatures({{".jpg", "99999999", "514A5041", "1"}});
    auto r = h.run(c.variant, list, 0, 8);
    EXPECT_FALSE(r.stopped);
    ASSERT_EQ(h.done.size(), 1u);
    EXPECT_EQ(h.done[0].name, c.savedAs);
    EXPECT_TRUE(h.content(0) == img.substr(kS));
    EXPECT_EQ(test::readFile(h.dir / "root" / "General" / c.blocked), "keep");
  }
}

}  // namespace
}  // namespace quendrix::carving

namespace quendrix::carving {
namespace {

TEST(CarvingEngineTest, NothingIsWrittenThroughALinkInTheWay) {
  struct Case {
    CarvingVariant variant;
    const char* name;     // the first name the pass takes
    const char* savedAs;  // where the file goes
    bool linkRemains;     // what holds a name is never removed
  } cases[] = {
      {CarvingVariant::Photo, "jpg/GNDR00001.jpg", "jpg/GNDR00002.jpg", true},
      {CarvingVariant::FileType, "JPG/JPG00001.JPG", "JPG/JPG00002.JPG", true},
  };
  for (const auto& c : cases) {
    // The link points either at an existing file outside the pass folder or at a path that does
    // not exist.
    for (const bool dangling : {false, true}) {
      Harness h;
      auto img = image(8);
      put(img, 1, 0, kA);
      h.opener.set(img);
      const auto outside = h.dir / "outside.jpg";
      if (!dangling) test::writeFile(outside, "precious");
      const auto link = h.dir / "root" / "General" / c.name;
      std::filesystem::create_directories(link.parent_path());
      std::filesystem::create_symlink(outside, link);
      auto list = signatures({{".jpg", "99999999", "514A5041", "1"}});
      auto r = h.run(c.variant, list, 0, 8);
      const std::string what = std::string(c.name) + (dangling ? " dangling" : "");
      EXPECT_FALSE(r.stopped) << what;
      if (dangling) {
        // Nothing may be created through a dangling link.
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(outside))) << what;
      } else {
        EXPECT_EQ(test::readFile(outside), "precious") << what;
      }
      // The link is never removed, and the carved file gets the next number as a regular file.
      EXPECT_EQ(std::filesystem::is_symlink(link), c.linkRemains) << what;
      ASSERT_EQ(h.done.size(), 1u) << what;
      EXPECT_EQ(h.done[0].path, h.dir / "root" / "General" / c.savedAs) << what;
      EXPECT_FALSE(std::filesystem::is_symlink(h.done[0].path)) << what;
      EXPECT_TRUE(h.content(0) == img.substr(kS)) << what;
    }
  }
}

TEST(CarvingEngineTest, AnEarlierSearchsFilesAreKeptAndNumberedAfter) {
  struct Case {
    CarvingVariant variant;
    const char* earlier;  // left by an earlier search, read-write
    const char* savedAs;
  } cases[] = {
      {CarvingVariant::Photo, "jpg/GNDR00001.jpg", "jpg/GNDR00002.jpg"},
      {CarvingVariant::Photo, "png/GNDR00007.png", "jpg/GNDR00008.jpg"},  // one number, all types
      {CarvingVariant::FileType, "JPG/JPG00001.JPG", "JPG/JPG00002.JPG"},
      {CarvingVariant::Photo, "jpg_001/GNDR50001_001.jpg", "jpg_001/GNDR50002_001.jpg"},
      {CarvingVariant::FileType, "JPG_001/JPG00041_001.JPG", "JPG_001/JPG00042_001.JPG"},
  };
  for (const auto& c : cases) {
    Harness h;
    auto img = image(8);
    put(img, 1, 0, kA);
    h.opener.set(img);
    const auto earlier = h.dir / "root" / "General" / c.earlier;
    std::filesystem::create_directories(earlier.parent_path());
    // An earlier file of 10 sectors of x occupies its number; the new file must be numbered after
    // it and the earlier file left unchanged.
    test::writeFile(earlier, std::string(10 * kS, 'x'));
    auto list = signatures({{".jpg", "99999999", "514A5041", "1"}});
    h.run(c.variant, list, 0, 8);
    ASSERT_EQ(h.done.size(), 1u) << c.earlier;
    EXPECT_EQ(h.done[0].path, h.dir / "root" / "General" / c.savedAs) << c.earlier;
    EXPECT_TRUE(h.content(0) == img.substr(kS)) << c.earlier;
    EXPECT_EQ(test::readFile(earlier), std::string(10 * kS, 'x')) << c.earlier;
  }
}

TEST(CarvingEngineTest, ExtensionsNeverLeaveThePassFolder) {
  struct Case {
    CarvingVariant variant;
    const char* extension;
    const char* folder;
  } cases[] = {
      {CarvingVariant::Photo, ".../../../escape", ".._.._.._escape"},
      {CarvingVariant::Photo, "...", "__"},
      {CarvingVariant::FileType, "./x", "_X"},
      {CarvingVariant::Photo, ".", "_"},
  };
  // The extension text becomes the folder name; each expected folder is a single name directly
  // under General, with no slash and never . or ..
  for (const auto& c : cases) {
    Harness h;
    auto img = image(8);
    put(img, 1, 0, kA);
    h.opener.set(img);
    auto list = signatures({{c.extension, "99999999", "514A5041", "1"}});
    h.run(c.variant, list, 0, 8);
    ASSERT_EQ(h.done.size(), 1u) << c.extension;
    EXPECT_EQ(h.done[0].path.parent_path(), h.dir / "root" / "General" / c.folder) << c.extension;
    EXPECT_TRUE(std::filesystem::is_regular_file(h.done[0].path)) << c.extension;
    // The reported extension equals the folder name, not the raw record text.
    EXPECT_EQ(h.done[0].extension, c.folder) << c.extension;
  }
}

// Records every event, checking the growths follow one another on the source.
struct EventLog final : CarvingEventSink {
  // The state of one file as rebuilt from its events.
  struct File {
    std::uint64_t startSector = 0;
    std::string extension;
    std::uint64_t next = 0;  // byte offset the next growth must begin at
    std::uint64_t grown = 0;
    std::optional<CarvedFileEnd> end;
  };
  // Keyed by file id, so iteration follows id order.
  std::map<CarvedFileId, File> files;
  std::vector<std::string> faults;

  bool fileStarted(const CarvedFileStart& s) override {
    if (files.count(s.id)) faults.push_back("started twice");
    // The first growth is expected at the start sector times 512 bytes, with nothing grown yet.
    files[s.id] = {s.startSector, s.record.extension, s.startSector * 512, 0, {}};
    return true;
  }
  // Every growth must be non-empty, begin exactly where the previous one ended, and arrive before
  // the file's end.
  bool fileGrew(const CarvedFileGrowth& g) override {
    auto& f = files.at(g.id);
    if (f.end) faults.push_back("grew after its end");
    if (g.byteOffset != f.next) faults.push_back("gap before a growth");
    if (g.bytes.empty()) faults.push_back("empty growth");
    f.next = g.byteOffset + g.bytes.size();
    f.grown += g.bytes.size();
    return true;
  }
  void fileEnded(const CarvedFileEnd& e) override {
    auto& f = files.at(e.id);
    if (f.end) faults.push_back("ended twice");
    // The length given at the end must equal the sum of all growths.
    if (e.length != f.grown) faults.push_back("length differs from the growths");
    f.end = e;
  }
};

TEST(CarvingEngineTest, EventsDescribeEachFileFromStartToEnd) {
  using R = CarvedFileEndReason;
  struct Expected {
    std::uint64_t startSector;
    std::uint64_t length;
    R reason;
  };
  struct Case {
    const char* name;
    const char* jpgMax;
    std::vector<std::size_t> jpgAt;
    std::size_t stopAfterBlocks;  // 0: no stop
    std::vector<Expected> files;
  } cases[] = {
      {"next header",
       "99999999",
       {3, 700},
       0,
       {{3, 697 * kS, R::NextHeader}, {700, 1348 * kS, R::EndOfRange}}},
      {"maximum", "1000", {3}, 0, {{3, 1000, R::MaximumSize}}},
      {"maximum of whole blocks", "524288", {0}, 0, {{0, 2 * kB, R::MaximumSize}}},
      {"stopped", "99999999", {3, 1030}, 2, {{3, 1021 * kS, R::Stopped}}},
  };
  // Worked example for the next header row: with headers at 3 and 700, the first file is 697
  // sectors and ends at NextHeader, and the second runs from 700 to 2048, 1348 sectors, ending at
  // EndOfRange.
  for (const auto& c : cases) {
    Harness h;
    auto img = image(2048);
    for (auto at : c.jpgAt) put(img, at, 0, kA);
    h.opener.set(img);
    EventLog log;
    h.observers = {&log};
    if (c.stopAfterBlocks != 0) {
      h.progress.hook = [&h, &c](std::uint64_t done) {
        // Stopping after two blocks leaves 1024 - 3 = 1021 sectors, ending as Stopped; the header
        // at 1030 is never reached.
        if (done == c.stopAfterBlocks * 512) h.stop.request_stop();
      };
    }
    auto list = signatures({{".jpg", c.jpgMax, "514A5041", "1"}});
    h.run(CarvingVariant::Photo, list, 0, 2048);
    EXPECT_TRUE(log.faults.empty()) << c.name << ": " << log.faults.front();
    ASSERT_EQ(log.files.size(), c.files.size()) << c.name;
    std::size_t i = 0;
    for (const auto& [id, f] : log.files) {
      const auto& want = c.files[i++];
      // Ids start at 1 and follow the order in which files started.
      EXPECT_EQ(id, i) << c.name;
      EXPECT_EQ(f.startSector, want.startSector) << c.name;
      EXPECT_EQ(f.extension, ".jpg") << c.name;
      ASSERT_TRUE(f.end) << c.name;
      EXPECT_EQ(f.end->length, want.length) << c.name << " file " << i;
      EXPECT_EQ(f.end->reason, want.reason) << c.name << " file " << i;
    }
    // The writer wrote what the events said.
    ASSERT_EQ(h.done.size(), c.files.size()) << c.name;
    for (std::size_t k = 0; k < h.done.size(); ++k) {
      // Each written file must have exactly the length its end event reported.
      EXPECT_EQ(h.content(k).size(), c.files[k].length) << c.name;
    }
  }
}

}  // namespace
}  // namespace quendrix::carving
