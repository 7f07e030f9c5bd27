/*
 * Tests the FAT file extractor against real FAT16 and FAT32 fixture images that are patched in
 * memory. FatVolume runs a Basic Search over a fixture, keeps the volume parameters and one listed
 * file, and lets a test rewrite FAT entries and cluster contents before extracting into a
 * MemoryFileTarget. Chain and layOut describe a cluster chain per FAT. The tests then check which
 * chain the extractor follows, how unreadable sectors cut a file short, and how open answers, stop
 * and skip flags and progress callbacks reach the ExtractResult.
 */
#include "saving/fat_file_extractor.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "fsrecovery/fat_geometry.hpp"
#include "saving/make_file_extractor.hpp"
#include "support/basic_scan.hpp"
#include "support/failing_device.hpp"
#include "support/memory_file_target.hpp"
#include "support/patched_image.hpp"
#include "support/require_fixture.hpp"
#include "support/same_bytes.hpp"
#include "support/test_paths.hpp"

namespace quendrix::saving {
namespace {

using fsrecovery::FileListRow;

// Reads the whole file as binary into a string. A missing file gives an empty string, which the
// caller's size assertion then catches.
std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// A FAT fixture after its Basic Search, to be patched and extracted from.
struct FatVolume {
  test::PatchedImage image;
  std::uint64_t sectors;
  fsrecovery::VolumeParams params;
  FileListRow file;

  // Sector count is the image size divided by 512, rounded down, so the scan covers every whole
  // sector. If the scan does not find folder/name, `file` stays default-constructed and the
  // callers' size assertions fail.
  FatVolume(const std::filesystem::path& path, const std::string& type, const std::string& folder,
            const std::string& name)
      : image(path), sectors(std::filesystem::file_size(path) / 512) {
    test::BasicScan scan(image, 0, sectors, type);
    params = scan.outcome.params;
    if (auto row = scan.file(folder, name)) file = *row;
  }

  bool fat32() const { return fsrecovery::isFat32(params); }
  std::uint64_t clusterBytes() const { return std::uint64_t{params.spc} * 512; }
  std::uint32_t first() const { return static_cast<std::uint32_t>(file.selfCluster); }

  // Writes one FAT entry in little-endian order at the FAT's first sector plus the entry's offset.
  // FAT32 entries take 4 bytes and FAT16 entries take 2. For example, with FAT16, fatFirst 1 and
  // cluster 5, the bytes go to 522 and 523.
  void entry(std::uint32_t fatFirst, std::uint32_t cluster, std::uint32_t value) {
    if (fat32()) {
      image.u32(std::uint64_t{fatFirst} * 512 + 4ull * cluster, value);
    } else {
      image.u8(std::uint64_t{fatFirst} * 512 + 2ull * cluster, value & 0xFF);
      image.u8(std::uint64_t{fatFirst} * 512 + 2ull * cluster + 1, (value >> 8) & 0xFF);
    }
  }
  // Overwrites every byte of the cluster with `c`. This assumes clusterFirstSector gives a value
  // for the cluster, because the result is dereferenced without a check.
  void fill(std::uint32_t cluster, char c) {
    const auto sector = fsrecovery::clusterFirstSector(params, cluster);
    image.bytes(*sector * 512, std::string(clusterBytes(), c));
  }

  // Opens the volume through `opener` when one is given, so that a failing-sector opener can stand
  // between the extractor and the image. It also checks that the factory picks the FAT extractor
  // for these parameters.
  ExtractResult extract(test::MemoryFileTarget& target, const ExtractionControl& control = {},
                        storage::RawDeviceOpener* opener = nullptr) {
    storage::Volume volume((opener != nullptr ? *opener : image).open("image"), 0, sectors);
    auto extractor = makeFileExtractor(volume, params);
    EXPECT_NE(dynamic_cast<FatFileExtractor*>(extractor.get()), nullptr);
    return extractor->extract(file, target, control);
  }
};

// How a test lays out the FAT: the file's clusters by index (0 is its first cluster, kX a free
// cluster filled with 'X'), then the value of the last one's entry.
constexpr int kX = -1;
// Index 0 is the file's first cluster and index i is first()+i. kX maps to the free cluster x that
// the test passes to layOut.
struct Chain {
  std::vector<int> clusters;  // empty: the entries stay free
  std::uint32_t end = 0;      // FAT16 value; FAT32 gets 0x0FFF0000 added
};

struct ChainCase {
  const char* what;
  Chain first;
  Chain second;
  bool alongChain;  // expected: read along the chain (first, X, ...) rather than consecutively
  bool loopToStart = false;  // the first FAT's entry of X leads back to the first cluster
};

// n clusters of the file with the second one replaced by X, then `extra` more.
Chain fileChain(std::uint64_t n, std::uint32_t end, int extra = 0, int cut = 0) {
  Chain chain{{0}, end};
  if (n > 1) chain.clusters.push_back(kX);
  for (int i = 2; i < static_cast<int>(n) + extra - cut; ++i) chain.clusters.push_back(i);
  return chain;
}

// Points each listed cluster's entry at the next listed cluster and gives the last one `mark`. On
// FAT32 a nonzero end is raised into the 28-bit range, so 0xFFFF becomes 0x0FFFFFFF and 0xFFF7
// becomes 0x0FFFFFF7. An end of 0 stays 0, leaving the last entry free. An empty chain writes
// nothing.
void layOut(FatVolume& v, std::uint32_t fatFirst, const Chain& chain, std::uint32_t x) {
  const std::uint32_t mark = v.fat32() && chain.end != 0 ? 0x0FFF0000 + chain.end : chain.end;
  auto cluster = [&](int index) { return index == kX ? x : v.first() + index; };
  for (std::size_t i = 0; i < chain.clusters.size(); ++i) {
    const auto next = i + 1 < chain.clusters.size() ? cluster(chain.clusters[i + 1]) : mark;
    v.entry(fatFirst, cluster(chain.clusters[i]), next);
  }
}

class FatChainChoice : public ::testing::TestWithParam<const char*> {};

TEST_P(FatChainChoice, ChoosesTheChainThatFitsOrReadsConsecutively) {
  const auto path = test::fixtureDir() / "fat" / GetParam();
  QUENDRIX_REQUIRE_FIXTURE(path);
  const std::string type = std::string(GetParam()) == "fat32.img" ? "FAT32" : "FAT16";
  FatVolume probe(path, type, "Root/Docs", "BIG.BIN");
  ASSERT_EQ(probe.file.size, 5000u);
  const std::uint64_t cb = probe.clusterBytes();
  // Number of clusters the 5000-byte file needs, rounded up. With 2048-byte clusters this is 3.
  // The test requires at least 3 so that X replaces a middle cluster and a file cluster still
  // follows it.
  const std::uint64_t n = (5000 + cb - 1) / cb;
  ASSERT_GE(n, 3u);

  // When the extractor follows a chain, the output holds X's bytes in place of the file's second
  // cluster. When it reads consecutively, it gives the file's own clusters only. A chain is
  // followed only when its length fits the size and it ends in an accepted mark. Otherwise the
  // extractor falls back to consecutive reading, whichever FAT holds the chain.
  const std::vector<ChainCase> cases{
      {"deleted: both FATs free", {}, {}, false},
      {"the chain in the first FAT", fileChain(n, 0xFFFF), fileChain(n, 0xFFFF, 0, 1), true},
      {"damaged in the first FAT, whole in the second", {{0}, 0}, fileChain(n, 0xFFFF), true},
      {"the first FAT's chain ends at a bad cluster", fileChain(n, 0xFFF7, 0, 1),
       fileChain(n, 0xFFFF), true},
      {"a chain longer than the size", fileChain(n, 0xFFFF, 1), fileChain(n, 0xFFFF, 1), false},
      {"a chain one short", fileChain(n, 0xFFFF, 0, 1), {}, false},
      {"an end mark of 0xFFF8", fileChain(n, 0xFFF8), {}, true},
      {"a chain that loops back to its start", {{0, kX}, 0}, {}, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from a fresh copy of the fixture, so patches from earlier cases do not
    // carry over.
    FatVolume v(path, type, "Root/Docs", "BIG.BIN");
    // X lies 200 clusters past the file's start, well outside its consecutive run. That way
    // reading X can only come from following a chain.
    const std::uint32_t x = v.first() + 200;
    // Frees entries first..first+n in both FATs, so only the case's own chains remain. The loop
    // goes up to n inclusive so that the entry just past the file is freed too.
    for (std::uint32_t i = 0; i <= n; ++i) {
      v.entry(v.params.firstFat, v.first() + i, 0);
      v.entry(v.params.secondFat, v.first() + i, 0);
    }
    v.fill(x, 'X');
    layOut(v, v.params.firstFat, c.first, x);
    layOut(v, v.params.secondFat, c.second, x);
    // Points X's entry in the first FAT back to the file's first cluster, so the chain 0 → X → 0
    // never reaches an end mark.
    if (c.loopToStart) v.entry(v.params.firstFat, x, v.first());
    test::MemoryFileTarget target;
    EXPECT_EQ(v.extract(target), ExtractResult::Complete);
    // Assumes the file's clusters hold 'B'. With 2048-byte clusters, the along-chain result is
    // 2048 'B', 2048 'X', then 904 'B', for 5000 bytes in total.
    const std::string expected =
        c.alongChain ? std::string(cb, 'B') + std::string(cb, 'X') + std::string(5000 - 2 * cb, 'B')
                     : std::string(5000, 'B');
    EXPECT_TRUE(test::sameBytes(target.bytes, expected));
    EXPECT_EQ(target.opens, 1);
    EXPECT_EQ(target.closes, 1);
  }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, FatChainChoice, ::testing::Values("fat16.img", "fat32.img"));

// The large-cluster volumes: a deleted file read cluster after cluster, in blocks of 8
// sectors, and an unreadable sector that ends the file at its block.
class FatLargeClusters : public ::testing::TestWithParam<const char*> {};

// The live file and its deleted copy must both come back whole. Then one bad sector in the second
// 8-sector block cuts the output to the first 4096 bytes: the whole failing block is dropped,
// along with everything after it.
TEST_P(FatLargeClusters, DeletedFileAndUnreadableBlock) {
  const auto dir = test::fixtureDir() / "saving";
  QUENDRIX_REQUIRE_FIXTURE(dir / GetParam());
  const std::string content = readFile(dir / "seq.txt");
  ASSERT_EQ(content.size(), 40000u);

  FatVolume live(dir / GetParam(), "FAT16", "Root", "SEQ.TXT");
  ASSERT_EQ(live.file.size, 40000u);
  ASSERT_GE(live.params.spc, 8u);
  test::MemoryFileTarget target;
  EXPECT_EQ(live.extract(target), ExtractResult::Complete);
  EXPECT_TRUE(test::sameBytes(target.bytes, content));

  FatVolume deleted(dir / GetParam(), "FAT16", "Root", "_ELSEQ.TXT");
  ASSERT_EQ(deleted.file.size, 40000u);
  EXPECT_TRUE(deleted.file.deleted);
  test::MemoryFileTarget fromDeleted;
  EXPECT_EQ(deleted.extract(fromDeleted), ExtractResult::Complete);
  EXPECT_TRUE(test::sameBytes(fromDeleted.bytes, content));

  // Sector 3 of the file's second block of 8 sectors.
  const auto firstSector = *fsrecovery::clusterFirstSector(live.params, live.first());
  test::FailingSectorsOpener failing(live.image, {firstSector + 8 + 3});
  test::MemoryFileTarget shortened;
  EXPECT_EQ(live.extract(shortened, {}, &failing), ExtractResult::Short);
  EXPECT_TRUE(test::sameBytes(shortened.bytes, content.substr(0, 4096)));
}

INSTANTIATE_TEST_SUITE_P(Fixtures, FatLargeClusters,
                         ::testing::Values("fat16_s16.img", "fat16_s8.img"));

class FatExtraction : public ::testing::Test {
 protected:
  // Fixes the geometry that the tests below depend on: a 5000-byte file in 4-sector (2048-byte)
  // clusters, so it spans 3 clusters.
  void SetUp() override {
    path_ = test::fixtureDir() / "fat" / "fat16.img";
    QUENDRIX_REQUIRE_FIXTURE(path_);
    volume_ = std::make_unique<FatVolume>(path_, "FAT16", "Root/Docs", "BIG.BIN");
    ASSERT_EQ(volume_->file.size, 5000u);
    ASSERT_EQ(volume_->params.spc, 4u);
  }
  std::filesystem::path path_;
  std::unique_ptr<FatVolume> volume_;
};

TEST_F(FatExtraction, UnreadableSectorEndsTheFileThere) {
  // One-sector blocks: the file ends at the bad sector, the second of its second cluster.
  const auto firstSector = *fsrecovery::clusterFirstSector(volume_->params, volume_->first());
  test::FailingSectorsOpener failing(volume_->image, {firstSector + 4 + 1});
  test::MemoryFileTarget target;
  EXPECT_EQ(volume_->extract(target, {}, &failing), ExtractResult::Short);
  // 2048 bytes from the first cluster plus the 512-byte sector before the bad one. The result is
  // Short, and the target is still closed once.
  EXPECT_TRUE(test::sameBytes(target.bytes, std::string(2048 + 512, 'B')));
  EXPECT_EQ(target.closes, 1);
}

TEST_F(FatExtraction, SizeZeroGivesAnEmptyFileWithoutReading) {
  volume_->file.size = 0;
  // Every data sector fails: a file of size 0 reads none.
  std::set<storage::SectorNumber> all;
  const auto firstSector = *fsrecovery::clusterFirstSector(volume_->params, volume_->first());
  // Fails the first 8 sectors from the file's start, which covers its first two clusters. Any read
  // of those sectors would make the result differ from Complete.
  for (std::uint64_t s = 0; s < 8; ++s) all.insert(firstSector + s);
  test::FailingSectorsOpener failing(volume_->image, all);
  test::MemoryFileTarget target;
  EXPECT_EQ(volume_->extract(target, {}, &failing), ExtractResult::Complete);
  EXPECT_EQ(target.opens, 1);
  EXPECT_EQ(target.closes, 1);
  EXPECT_EQ(target.writes, 0);
  EXPECT_TRUE(target.bytes.empty());
}

TEST_F(FatExtraction, DataCannotStartBeforeClusterTwo) {
  // Cluster numbers 0 and 1 are below the first data cluster, and 2^32 does not fit in a 32-bit
  // cluster number. Each must be refused before the target is opened.
  for (std::uint64_t first : {0ull, 1ull, 0x100000000ull}) {
    volume_->file.selfCluster = first;
    test::MemoryFileTarget target;
    EXPECT_EQ(volume_->extract(target), ExtractResult::NotWritten) << first;
    EXPECT_EQ(target.opens, 0);
  }
}

TEST_F(FatExtraction, OpenAnswersAndWriteFailures) {
  using Open = FileTarget::OpenResult;
  struct Case {
    Open open;
    std::uint64_t writeLimit;
    bool fullDisk;
    ExtractResult result;
    std::size_t kept;
  };
  // Skip, Failed and StopSaving at open map to Skipped, WriteFailed and Stopped. A write limit of
  // 1000 bytes, below the file's 5000, gives WriteFailed. If the target also sets the shared stop
  // flag on that failure, the result is Stopped. No case keeps any bytes.
  for (const Case c : {Case{Open::Skip, ~0ull, false, ExtractResult::Skipped, 0},
                       Case{Open::Failed, ~0ull, false, ExtractResult::WriteFailed, 0},
                       Case{Open::StopSaving, ~0ull, false, ExtractResult::Stopped, 0},
                       Case{Open::Opened, 1000, false, ExtractResult::WriteFailed, 0},
                       Case{Open::Opened, 1000, true, ExtractResult::Stopped, 0}}) {
    std::atomic<bool> stop{false};
    ExtractionControl control;
    control.stopSaving = &stop;
    test::MemoryFileTarget target;
    target.openResult = c.open;
    target.writeLimit = c.writeLimit;
    if (c.fullDisk) target.stopOnWriteFailure = &stop;
    EXPECT_EQ(volume_->extract(target, control), c.result) << static_cast<int>(c.open);
    EXPECT_EQ(target.bytes.size(), c.kept);
    // An opened file is closed whatever happens; one that did not open is not.
    EXPECT_EQ(target.closes, c.open == Open::Opened ? 1 : 0);
  }
}

TEST_F(FatExtraction, FlagsSetBeforehandLeaveTheFileUnopened) {
  std::atomic<bool> stop{false};
  std::atomic<bool> skip{true};
  // Skip is already set before the call. The extractor must answer Skipped without opening the
  // target, and it must clear the flag so that the next file is not skipped.
  ExtractionControl control{&stop, &skip, {}};
  test::MemoryFileTarget target;
  EXPECT_EQ(volume_->extract(target, control), ExtractResult::Skipped);
  EXPECT_FALSE(skip.load());
  EXPECT_EQ(target.opens, 0);

  // With stop set, the same call gives Stopped, and the target's open count stays 0.
  stop = true;
  EXPECT_EQ(volume_->extract(target, control), ExtractResult::Stopped);
  EXPECT_EQ(target.opens, 0);
}

TEST_F(FatExtraction, ProgressReportsEveryByteWritten) {
  std::vector<std::uint64_t> progress;
  ExtractionControl control;
  // Each callback receives the running total written, not a delta. The totals never decrease and
  // the last one equals the file size.
  control.onBytes = [&](std::uint64_t written) { progress.push_back(written); };
  test::MemoryFileTarget target;
  EXPECT_EQ(volume_->extract(target, control), ExtractResult::Complete);
  ASSERT_FALSE(progress.empty());
  EXPECT_EQ(progress.back(), 5000u);
  EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
}

}  // namespace
}  // namespace quendrix::saving
