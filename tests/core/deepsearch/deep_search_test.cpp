/*
 * Tests the Deep search from single sectors up to whole disk images. Sectors are classified as FAT
 * boot or directory candidates, and analysis turns those candidates into found file systems: phase
 * 1 confirms boot sectors against directories, and phase 2 derives a layout from pairs of
 * directories alone. Scans over synthetic and real FAT and NTFS images then check the folder tree,
 * file lists and saved bytes. The final group covers the checks made before a scan starts and the
 * type preset taken from a partition's type.
 */
#include "deepsearch/deep_search.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "deep_test_images.hpp"
#include "deepsearch/deep_listing.hpp"
#include "deepsearch/deep_search_checks.hpp"
#include "deepsearch/fat_analysis.hpp"
#include "fsrecovery/special_folders.hpp"
#include "saving/make_file_extractor.hpp"
#include "support/fixed_clock.hpp"
#include "support/memory_file_target.hpp"
#include "support/patched_image.hpp"
#include "support/reporters.hpp"
#include "support/require_fixture.hpp"
#include "support/temp_dir.hpp"
#include "support/test_paths.hpp"

namespace quendrix::deepsearch {
namespace {

using quendrix::test::PatchedImage;
using namespace quendrix::deepsearch::test;

// One Deep scan over an image, with the listing of its results, every folder opened once.
struct Deep {
  fsrecovery::RecoveredItemModel model;
  DeepScanTables tables;
  fsrecovery::DirNameCounter dirNames;
  quendrix::test::FixedClock clock{{2026, 12, 12, 10, 0, 0}};
  quendrix::test::FailingReporter reporter;
  DeepSearchOutcome outcome;
  std::unique_ptr<storage::Volume> volume;
  std::unique_ptr<DeepListing> listing;

  // The scan runs from first to last inclusive, and last defaults to the image's final sector.
  // Every test that calls run gets a listing in which every folder has been read.
  void run(storage::RawDeviceOpener& opener, std::uint64_t sectors, std::string type,
           std::uint64_t first = 0, std::optional<std::uint64_t> last = {},
           std::stop_token stop = {}) {
    NullProgressSink progress;
    DeepSearch search(opener, model, tables, dirNames, clock, reporter);
    outcome =
        search.run({"image", first, last.value_or(sectors - 1), std::move(type)}, progress, stop);
    // The volume for listing and saving spans the whole image, whatever range was scanned.
    volume = storage::Volume::open(opener, "image", 0, sectors);
    ASSERT_NE(volume, nullptr);
    listing = std::make_unique<DeepListing>(*volume, outcome.params, tables.found, model, clock);
    std::vector<fsrecovery::ItemId> items;
    // The walk only gathers items and descends into every node; reading happens afterwards, so
    // readChildren never runs inside the walk callback.
    model.tree().walk(fsrecovery::kNoItem, [&](fsrecovery::ItemId item, int) {
      items.push_back(item);
      return fsrecovery::WalkStep::Descend;
    });
    for (auto item : items) listing->readChildren(item);
  }
  fsrecovery::ItemId item(const std::string& path) const { return model.tree().findByPath(path); }
  const fsrecovery::FolderNode* node(const std::string& path) const {
    const auto i = item(path);
    return i == fsrecovery::kNoItem ? nullptr : model.tree().node(i);
  }
  // populate returns both subfolder rows, which carry a treeItem, and file rows; only the file
  // rows are kept.
  std::vector<fsrecovery::FileListRow> files(const std::string& path) {
    std::vector<fsrecovery::FileListRow> rows;
    const auto i = item(path);
    // An unknown path gives no rows, so a missing folder shows up as an empty list instead of a
    // crash.
    if (i == fsrecovery::kNoItem) return rows;
    for (auto& row : listing->populate(i)) {
      if (row.treeItem == fsrecovery::kNoItem) rows.push_back(std::move(row));
    }
    return rows;
  }
  std::vector<std::string> fileNames(const std::string& path) {
    std::vector<std::string> names;
    for (const auto& row : files(path)) names.push_back(row.name);
    return names;
  }
  // The bytes saving gives for a listed file, through the file system its folder was found in.
  std::string saved(const std::string& folder, const std::string& name) {
    const auto rows = files(folder);
    const auto row =
        std::find_if(rows.begin(), rows.end(), [&](const auto& r) { return r.name == name; });
    if (row == rows.end()) return "(not listed)";
    // files(folder) has just populated the folder, so current() is read after that listing.
    auto extractor = saving::makeFileExtractor(*volume, listing->current());
    if (!extractor) return "(no extractor)";
    quendrix::test::MemoryFileTarget target;
    // Each failure returns a distinct marker string, so a failed comparison shows which step
    // stopped.
    if (extractor->extract(*row, target, {}) != saving::ExtractResult::Complete) return "(failed)";
    return target.bytes;
  }
  // A count above 1 for one self number means the same folder was recorded twice; the merge tests
  // expect exactly 1.
  std::size_t nodesWithSelf(std::uint32_t self) const {
    return static_cast<std::size_t>(std::count_if(model.nodes().begin(), model.nodes().end(),
                                                  [&](const auto& n) { return n.self == self; }));
  }
};

// ---- classification --------------------------------------------------------------------

TEST(DeepClassification, Fat32BootReadsTheWholeFatSizeAndRootClusterFields) {
  PatchedImage img(4096);
  // Offsets follow the FAT32 boot sector layout: bytes per sector, sectors per cluster, reserved
  // sectors, sectors per FAT, root cluster, total sectors and the type label.
  put(img, 0x0B, 512, 2);
  img.u8(0x0D, 8);
  put(img, 0x0E, 32, 2);
  put(img, 0x24, 0x00012345, 4);  // above 16 bits
  put(img, 0x2C, 0x00000102, 4);  // above 8 bits
  put(img, 0x20, 4000000, 4);
  img.bytes(0x52, "FAT32   ");
  img.signature(0);
  auto dev = img.open("x");
  std::vector<std::byte> s(512);
  ASSERT_TRUE(dev->readAt(0, s));
  // With the candidate at sector 1000, firstFat = 1000 + 32 reserved = 1032, and secondFat follows
  // it by one FAT of 0x12345 sectors. Cluster0Start = 1032 + 2 × 0x12345 − 16, where 16 is two
  // clusters of 8 sectors, because data begins at cluster 2.
  const auto b = fatBootCandidate(s, 1000);
  ASSERT_TRUE(b);
  EXPECT_EQ(b->type, FatKind::Fat32);
  EXPECT_EQ(b->spf, 0x12345u);
  EXPECT_EQ(b->rootStart, 0x102u);
  EXPECT_EQ(b->firstFat, 1032u);
  EXPECT_EQ(b->secondFat, 1032u + 0x12345u);
  EXPECT_EQ(b->cluster0Start, 1032u + 2 * 0x12345u - 16);
  EXPECT_EQ(b->endSector, 1000u + 4000000u);
}

TEST(DeepClassification, Fat16BootDirectoryClusterAndNeither) {
  PatchedImage img(8192);
  // The boot sector has 4 sectors per cluster, 4 reserved sectors, 20 sectors per FAT, 512 root
  // entries and 20000 sectors in all.
  putFat16Boot(img, 0, 4, 4, 20, 512, 20000);
  putDirectory(img, 1, 0x00030007, 0x00010002);
  img.bytes(2 * 512, ". x");  // not a directory
  auto dev = img.open("x");
  std::vector<std::byte> bytes(8192);
  ASSERT_TRUE(dev->readAt(0, bytes));
  const auto sector = [&](int i) {
    return std::span<const std::byte>(bytes).subspan(i * 512, 512);
  };

  const auto b = fatBootCandidate(sector(0), 100);
  ASSERT_TRUE(b);
  EXPECT_EQ(b->type, FatKind::Fat16);
  // 512 root entries of 32 bytes fill 32 sectors.
  EXPECT_EQ(b->rootSectors, 32u);
  // The root follows 4 reserved sectors and two FATs of 20 sectors: 100 + 4 + 40 = 144.
  EXPECT_EQ(b->rootStart, 100u + 4 + 40);
  // The data area starts at 144 + 32 = 176; subtracting two clusters of 4 gives 168.
  EXPECT_EQ(b->cluster0Start, 100u + 4 + 40 + 32 - 8);
  // A sector classifies as at most one kind: the boot sector is no directory, the directory is no
  // boot sector, and sector 2 is neither.
  EXPECT_FALSE(fatDirCandidate(sector(0), 100));

  const auto d = fatDirCandidate(sector(1), 101);
  ASSERT_TRUE(d);
  // The directory's cluster numbers use both 16-bit halves, 0x0003/0x0007 and 0x0001/0x0002, so
  // both words of each entry are read.
  EXPECT_EQ(d->self, 0x00030007u);
  EXPECT_EQ(d->parent, 0x00010002u);
  EXPECT_EQ(d->time, 0x5000);
  EXPECT_EQ(d->date, 0x5A81);
  EXPECT_FALSE(fatBootCandidate(sector(1), 101));
  EXPECT_FALSE(fatDirCandidate(sector(2), 102));
  EXPECT_FALSE(fatBootCandidate(sector(2), 102));
}

TEST(DeepClassification, BootSectorWhoseClusterZeroWouldLieBeforeSectorZeroIsRefused) {
  PatchedImage img(512);
  // With 0 reserved sectors, 0 FAT sectors and 0 root entries, the data start equals the candidate
  // sector 0.
  putFat16Boot(img, 0, 128, 0, 0, 0, 1000);  // 2 x SPC = 256 sectors before the data start 0
  auto dev = img.open("x");
  std::vector<std::byte> s(512);
  ASSERT_TRUE(dev->readAt(0, s));
  // Cluster 0 would lie 256 sectors before sector 0, so the candidate is refused instead of
  // wrapping to a huge unsigned start.
  EXPECT_FALSE(fatBootCandidate(s, 0));
}

// ---- analysis --------------------------------------------------------------------------

DirCandidate dir(std::uint64_t sector, std::uint32_t self, std::uint32_t parent = 0) {
  DirCandidate d;
  d.sector = sector;
  d.self = self;
  d.parent = parent;
  return d;
}

// Each case gives the wanted FAT kind and the expected number of found rows. When a row is
// expected, the case also gives its sectors per cluster, Cluster0Start and type.
struct PairCase {
  const char* what;
  std::vector<DirCandidate> dirs;
  FatKind wanted;
  std::size_t found;
  std::uint32_t spc;
  std::uint64_t cluster0;
  const char* type;
};

// gtest names each failing case by its description instead of a byte dump.
void PrintTo(const PairCase& c, std::ostream* os) {
  *os << c.what;
}

class Phase2 : public ::testing::TestWithParam<PairCase> {};

TEST_P(Phase2, DerivesFromPairsAlone) {
  const auto& c = GetParam();
  // Both the indexed and the straightforward derivation must meet the same expectation for each
  // case.
  for (const bool indexed : {true, false}) {
    DirCandidateTable dirs;
    for (const auto& d : c.dirs) dirs.append(d);
    FoundFileSystemTable found;
    NullProgressSink progress;
    if (indexed) {
      deriveFileSystems(dirs, c.wanted, found, progress);
    } else {
      deriveFileSystemsStraightforward(dirs, c.wanted, found);
    }
    ASSERT_EQ(found.size(), c.found) << (indexed ? "indexed" : "straightforward");
    if (c.found == 0) {
      // When nothing is derived, every directory row is marked kNoFileSystem, not left
      // kUnassigned.
      for (const auto& d : dirs.rows()) EXPECT_EQ(d.owner, DirCandidate::kNoFileSystem);
      continue;
    }
    EXPECT_EQ(found.rows()[0].spc, c.spc);
    EXPECT_EQ(found.rows()[0].cluster0Start, c.cluster0);
    EXPECT_EQ(found.rows()[0].type, c.type);
    // A layout derived from directory pairs alone has no boot sector, so its start is recorded as
    // 0.
    EXPECT_EQ(found.rows()[0].startSector, 0u);
  }
}

// Worked numbers for the first case: sectors 10240 and 10368 for clusters 5 and 7 give (10368 −
// 10240) / (7 − 5) = 64 sectors per cluster, and 10240 − 5 × 64 = 9920. In the "first fitting"
// case, 10000 and 10012 for clusters 10 and 16 give 2 sectors per cluster and 9980. The row at
// 10040 would give 8 and 9920, but it is never used. In the wrap case, 64 / 2 = 32 and 100 − 5 ×
// 32 is below 0.
INSTANTIATE_TEST_SUITE_P(
    DeepAnalysis, Phase2,
    ::testing::Values(
        PairCase{"sectors 10240 and 10368, clusters 5 and 7: SPC 64, Cluster0Start 9920",
                 {dir(10240, 5), dir(10368, 7, 5)},
                 FatKind::Fat32,
                 1,
                 64,
                 9920,
                 "FAT32"},
        PairCase{"a distance of 100 sectors per cluster is no file system",
                 {dir(10000, 5), dir(10300, 8)},
                 FatKind::Fat32,
                 0,
                 0,
                 0,
                 ""},
        PairCase{"a distance above 128 sectors per cluster is no file system",
                 {dir(10000, 5), dir(10512, 7)},
                 FatKind::Fat16,
                 0,
                 0,
                 0,
                 ""},
        PairCase{"a FAT16 search with clusters above 0x10000 records FAT32",
                 {dir(0x10001 + 1000, 0x10001), dir(0x10005 + 1000, 0x10005)},
                 FatKind::Fat16,
                 1,
                 1,
                 1000,
                 "FAT32"},
        PairCase{"a FAT16 search below 0x10000 stays FAT16",
                 {dir(5000 + 4 * 40, 40), dir(5000 + 4 * 90, 90)},
                 FatKind::Fat16,
                 1,
                 4,
                 5000,
                 "FAT16"},
        PairCase{"cluster 0 would lie before sector 0: no wrapped Cluster0Start",
                 {dir(100, 5), dir(164, 7)},
                 FatKind::Fat32,
                 0,
                 0,
                 0,
                 ""},
        PairCase{"a later cluster number not below the first sector is no pair",
                 {dir(300, 200), dir(500, 400)},
                 FatKind::Fat32,
                 0,
                 0,
                 0,
                 ""},
        PairCase{"the first fitting later row wins over a better one further on",
                 {dir(10000, 10), dir(10000 + 2 * 6, 16), dir(10000 + 8 * 5, 15)},
                 FatKind::Fat32,
                 1,
                 2,
                 9980,
                 "FAT32"},
        PairCase{"the cluster distance of 0 divides nothing",
                 {dir(10000, 5), dir(10100, 5)},
                 FatKind::Fat32,
                 0,
                 0,
                 0,
                 ""}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(DeepAnalysis, IndexedPhase2MatchesTheStraightforwardOrderOnRandomSets) {
  // The fixed seed makes every round reproducible. The test alternates FAT16 and FAT32 by the
  // parity of the round.
  std::mt19937_64 rng(12);
  for (int round = 0; round < 300; ++round) {
    std::vector<DirCandidate> rows;
    const int systems = 1 + static_cast<int>(rng() % 4);
    for (int s = 0; s < systems; ++s) {
      // Each simulated file system uses a power of two from 1 to 128 sectors per cluster, and
      // places every directory at c0 + self × spc.
      const std::uint32_t spc = 1u << (rng() % 8);
      const std::uint64_t c0 = 1000 + rng() % 100000;
      const int n = static_cast<int>(rng() % 12);
      for (int i = 0; i < n; ++i) {
        const auto self = static_cast<std::uint32_t>(2 + rng() % 500);
        rows.push_back(
            dir(c0 + std::uint64_t{self} * spc, self, static_cast<std::uint32_t>(rng() % 50)));
      }
    }
    const int noise = static_cast<int>(rng() % 10);
    for (int i = 0; i < noise; ++i) {
      // Noise rows lie at random sectors with random cluster numbers and fit no layout on purpose.
      rows.push_back(dir(rng() % 200000, static_cast<std::uint32_t>(rng() % 1000)));
    }
    // Shuffling makes both derivations meet the rows in an arbitrary order.
    std::shuffle(rows.begin(), rows.end(), rng);

    DirCandidateTable a;
    DirCandidateTable b;
    for (const auto& r : rows) {
      a.append(r);
      b.append(r);
    }
    FoundFileSystemTable fa;
    FoundFileSystemTable fb;
    NullProgressSink progress;
    const FatKind wanted = round % 2 ? FatKind::Fat16 : FatKind::Fat32;
    deriveFileSystems(a, wanted, fa, progress);
    deriveFileSystemsStraightforward(b, wanted, fb);
    ASSERT_EQ(fa.rows(), fb.rows()) << "round " << round;
    // The directory tables must also match, so both derivations assign the same owner to each row,
    // not only the same file systems.
    ASSERT_EQ(a.rows(), b.rows()) << "round " << round;
  }
}

TEST(DeepAnalysis, Phase1AcceptsBootCandidatesWithAMatchingDirectoryOnly) {
  BootCandidateTable boots;
  BootCandidate confirmed;
  confirmed.sector = 2048;
  confirmed.spc = 8;
  confirmed.cluster0Start = 4000;
  confirmed.endSector = 100000;
  // The lonely candidate differs only in its start and in Cluster0Start 4001, which no directory
  // fits, so phase 1 drops it.
  BootCandidate lonely = confirmed;
  lonely.sector = 3000;
  lonely.cluster0Start = 4001;
  boots.append(lonely);
  boots.append(confirmed);
  DirCandidateTable dirs;
  // These rows fit the confirmed layout: 4000 + 8 × 9 = 4072 and 4000 + 8 × 12 = 4096.
  dirs.append(dir(4000 + 8 * 9, 9));
  dirs.append(dir(4000 + 8 * 12, 12, 9));
  dirs.append(dir(200000, 12));  // past the end sector
  FoundFileSystemTable found;
  NullProgressSink progress;
  confirmBootCandidates(boots, dirs, found, progress);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found.rows()[0].startSector, 2048u);
  // Both matching rows carry owner 1 while the found table has one row, and they take over the
  // confirmed Cluster0Start.
  EXPECT_EQ(dirs.rows()[0].owner, 1u);
  EXPECT_EQ(dirs.rows()[1].owner, 1u);
  EXPECT_EQ(dirs.rows()[1].cluster0Start, 4000u);
  // The row past endSector 100000 stays unassigned, even though its cluster 12 fits the layout's
  // arithmetic.
  EXPECT_EQ(dirs.rows()[2].owner, DirCandidate::kUnassigned);
}

// ---- FAT scans over synthetic images ------------------------------------------------

TEST(DeepFat, OverwrittenBootSectorDirectoriesAt10240And10368) {
  PatchedImage img(std::uint64_t{12000} * 512);
  // The FAT copies: two sectors beginning 0xF8 0xFF 0xFF before Cluster0Start, 100 apart.
  img.bytes(9000 * 512, "\xF8\xFF\xFF\x0F");
  img.bytes(9100 * 512, "\xF8\xFF\xFF\x0F");
  // FAT32 entries are 4 bytes wide. Clusters 5 and 7 are marked end of chain in the first copy.
  put(img, 9000 * 512 + 5 * 4, 0x0FFFFFFF, 4);
  put(img, 9000 * 512 + 7 * 4, 0x0FFFFFFF, 4);
  // Directory 5 names its subdirectory CHILD at cluster 7.
  putDirectory(img, 10240, 5, 0, {{"CHILD      ", 7}});
  putDirectory(img, 10368, 7, 5);
  // Offset 64 is the third 32-byte entry, after the "." and ".." entries.
  putFileEntry(img, 10368 * 512 + 64, "PHOTO   JPG", 30, 1234);
  Deep deep;
  deep.run(img, 12000, "FAT32");
  ASSERT_EQ(deep.tables.found.size(), 1u);
  const auto& fs = deep.tables.found.rows()[0];
  EXPECT_EQ(fs.spc, 64u);
  EXPECT_EQ(fs.cluster0Start, 9920u);
  EXPECT_EQ(fs.firstFat, 9000u);
  EXPECT_EQ(fs.secondFat, 9100u);
  // The gap between the two FAT copies, 9100 − 9000, gives 100 sectors per FAT.
  EXPECT_EQ(fs.spf, 100u);
  EXPECT_TRUE(fs.fatLocated);
  // No entry names cluster 5, so it appears under a numbered name.
  ASSERT_NE(deep.node("Root/DIR1"), nullptr);
  // The folder takes the name its parent's directory gives it.
  const auto* child = deep.node("Root/DIR1/CHILD");
  ASSERT_NE(child, nullptr);
  // cluster0Sector ties the folder to the file system it was found in, here Cluster0Start 9920.
  EXPECT_EQ(child->cluster0Sector, 9920u);
  EXPECT_EQ(deep.fileNames("Root/DIR1/CHILD"), std::vector<std::string>{"PHOTO.JPG"});
}

struct LoneCase {
  const char* what;
  int rootNames;
  bool directoryElsewhere;
  std::size_t found;
};
void PrintTo(const LoneCase& c, std::ostream* os) {
  *os << c.what;
}
class LoneBoot : public ::testing::TestWithParam<LoneCase> {};

TEST_P(LoneBoot, AcceptedOnlyWithoutDirectoriesAndWithTwoRootNames) {
  const auto& c = GetParam();
  PatchedImage img(std::uint64_t{4000} * 512);
  // The boot sector at 100 has its FATs at 104 and 124 and its root directory at 100 + 4 + 2 × 20
  // = 144. The root entries are written there 32 bytes apart.
  putFat16Boot(img, 100, 4, 4, 20, 512, 3000);
  img.bytes(104 * 512, "\xF8\xFF\xFF\xFF");
  img.bytes(124 * 512, "\xF8\xFF\xFF\xFF");
  const char* names[] = {"FIRST   TXT", "SECOND  TXT", "THIRD   TXT"};
  for (int i = 0; i < c.rootNames; ++i) putFileEntry(img, 144 * 512 + i * 32, names[i], 2, 10);
  // A lone directory at 3500 forms no pair, yet its presence is enough to keep the boot sector
  // from being accepted.
  if (c.directoryElsewhere) putDirectory(img, 3500, 77, 0);
  Deep deep;
  deep.run(img, 4000, "FAT16");
  ASSERT_EQ(deep.tables.found.size(), c.found);
  if (c.found == 0) return;
  EXPECT_EQ(deep.tables.found.rows()[0].startSector, 100u);
  EXPECT_EQ(deep.fileNames("Root"), (std::vector<std::string>{"FIRST.TXT", "SECOND.TXT"}));
}

INSTANTIATE_TEST_SUITE_P(DeepFat, LoneBoot,
                         ::testing::Values(LoneCase{"two root names", 2, false, 1},
                                           LoneCase{"one root name", 1, false, 0},
                                           LoneCase{"a directory cluster elsewhere", 2, true, 0}),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(DeepFat, TwoFileSystemsSharingSelfCluster9ShowOneFolder) {
  PatchedImage img(std::uint64_t{60000} * 512);
  // File system 1: Cluster0Start 5000, SPC 8; file system 2: Cluster0Start 50000, SPC 8.
  putDirectory(img, 5000 + 8 * 5, 5, 0);
  putDirectory(img, 5000 + 8 * 9, 9, 0);
  putDirectory(img, 50000 + 8 * 9, 9, 0);
  putDirectory(img, 50000 + 8 * 12, 12, 9);
  Deep deep;
  deep.run(img, 60000, "FAT16");
  ASSERT_EQ(deep.tables.found.size(), 2u);
  EXPECT_EQ(deep.nodesWithSelf(9), 1u);
  const auto* nine = deep.model.findNode(9);
  ASSERT_NE(nine, nullptr);
  EXPECT_EQ(nine->cluster0Sector, 5000u);  // the earlier file system's folder
  const auto* twelve = deep.model.findNode(12);
  ASSERT_NE(twelve, nullptr);
  // Cluster 12's parent is cluster 9 of the second system, and it hangs under the merged folder
  // kept from the first system.
  EXPECT_EQ(deep.model.tree().parent(twelve->treeItem), nine->treeItem);
  EXPECT_EQ(twelve->cluster0Sector, 50000u);
}

TEST(DeepFat, NoTracesGiveEmptyResults) {
  PatchedImage img(std::uint64_t{3000} * 512);
  Deep deep;
  deep.run(img, 3000, "FAT32");
  // An all-zero image still completes normally, with no found rows and an empty tree.
  EXPECT_EQ(deep.outcome.result, DeepSearchOutcome::Result::Completed);
  EXPECT_EQ(deep.outcome.foundCount, 0u);
  EXPECT_TRUE(deep.tables.found.empty());
  EXPECT_TRUE(deep.model.tree().empty());
}

TEST(DeepFat, StoppedScanStillAnalysesWhatItMet) {
  // Directories in the first block; the stop comes after it.
  PatchedImage img(std::uint64_t{8192} * 512);
  // The first pair gives 4 sectors per cluster and Cluster0Start 200. The second pair, at 6018 and
  // 6020, gives 2 and 6000.
  putDirectory(img, 200 + 4 * 5, 5, 0);
  putDirectory(img, 200 + 4 * 6, 6, 5);
  putDirectory(img, 6000 + 2 * 9, 9, 0);
  putDirectory(img, 6000 + 2 * 10, 10, 0);
  std::stop_source stop;
  int blocks = 0;
  class StopAfterFirstBlock final : public ProgressSink {
   public:
    StopAfterFirstBlock(std::stop_source& s, int& n) : s_(s), n_(n) {}
    void progress(std::uint64_t, std::uint64_t, std::uint64_t) override {
      // Stop is requested on the very first progress report.
      if (++n_ == 1) s_.request_stop();
    }

   private:
    std::stop_source& s_;
    int& n_;
  } progress(stop, blocks);
  Deep deep;
  // The search is built directly instead of through Deep::run, because the test needs its own
  // progress sink.
  DeepSearch search(img, deep.model, deep.tables, deep.dirNames, deep.clock, deep.reporter);
  deep.outcome = search.run({"image", 0, 8191, "FAT16"}, progress, stop.get_token());
  EXPECT_EQ(deep.outcome.result, DeepSearchOutcome::Result::Stopped);
  ASSERT_EQ(deep.tables.found.size(), 1u);
  EXPECT_EQ(deep.tables.found.rows()[0].cluster0Start, 200u);
  EXPECT_NE(deep.model.findNode(6), nullptr);
  // Found rows and folders come only from what was read before the stop, so the pair near sector
  // 6000 adds neither.
  EXPECT_EQ(deep.model.findNode(9), nullptr);
}

// ---- real FAT images -----------------------------------------------------------------

// A disk image with `volume` laid in at sector 2048 and no partition table.
std::filesystem::path diskWith(const quendrix::test::TempDir& dir,
                               const std::filesystem::path& volume, std::uint64_t diskBytes) {
  const auto path = dir / "disk.img";
  std::ifstream in(volume, std::ios::binary);
  // The whole volume file is read into memory. The padding only grows the disk and never cuts a
  // volume longer than diskBytes.
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string disk(2048 * 512, '\0');
  disk += bytes;
  if (disk.size() < diskBytes) disk.resize(diskBytes, '\0');
  quendrix::test::writeFile(path, disk);
  return path;
}

TEST(DeepFatImages, DeletedFat32PartitionWithZeroedBootSectorsComesBackWithNames) {
  const auto fat32 = quendrix::test::fixtureDir() / "fat" / "fat32.img";
  QUENDRIX_REQUIRE_FIXTURE(fat32);
  quendrix::test::TempDir dir;
  const auto disk = diskWith(dir, fat32, 48ull << 20);
  PatchedImage img(disk);
  img.bytes(2048 * 512, std::string(512, '\0'));        // boot sector
  // Sector 6 of a FAT32 volume holds the backup boot sector, so zeroing both leaves no boot
  // candidate for this volume.
  img.bytes((2048 + 6) * 512, std::string(512, '\0'));  // its backup
  Deep deep;
  deep.run(img, img.size() / 512, "FAT32");
  ASSERT_GE(deep.tables.found.size(), 1u);
  const auto& fs = deep.tables.found.rows()[0];
  // With no boot sector, startSector 0 marks a layout derived from directories.
  EXPECT_EQ(fs.startSector, 0u);  // derived
  EXPECT_EQ(fs.spc, 1u);
  EXPECT_NE(fs.firstFat, 0u);
  EXPECT_NE(deep.node("Root/Photos/Holiday 2024/Day Two"), nullptr);
  EXPECT_NE(deep.node("Root/Docs/Old"), nullptr);
  EXPECT_NE(deep.node("Root/LOSTPAR/Orphan"), nullptr);
  const auto files = deep.files("Root/Docs");
  const auto report = std::find_if(files.begin(), files.end(),
                                   [](const auto& r) { return r.name == "Report Final.docx"; });
  ASSERT_NE(report, files.end());
  EXPECT_EQ(report->size, 12u);
  const auto holiday = deep.fileNames("Root/Photos/Holiday 2024");
  EXPECT_NE(std::find(holiday.begin(), holiday.end(), "Beach Picture.jpg"), holiday.end());
  // Saving reads the files from the derived layout, byte for byte.
  EXPECT_EQ(deep.saved("Root/Docs", "Report Final.docx"), "report text\n");
  // BIG.BIN is 5000 bytes and spans 10 one-sector clusters, so saving must read past a single
  // cluster of the derived layout.
  EXPECT_EQ(deep.saved("Root/Docs", "BIG.BIN"), std::string(5000, 'B'));
  EXPECT_EQ(deep.saved("Root/LOSTPAR/Orphan", "KEEP.TXT"), std::string(1500, 'x'));
}

TEST(DeepFatImages, DeletedFat32PartitionWhoseBootSectorSurvives) {
  const auto fat32 = quendrix::test::fixtureDir() / "fat" / "fat32.img";
  QUENDRIX_REQUIRE_FIXTURE(fat32);
  quendrix::test::TempDir dir;
  const auto disk = diskWith(dir, fat32, 48ull << 20);
  PatchedImage img(disk);
  Deep deep;
  deep.run(img, img.size() / 512, "FAT32");
  ASSERT_EQ(deep.tables.found.size(), 1u);
  const auto& fs = deep.tables.found.rows()[0];
  EXPECT_EQ(fs.startSector, 2048u);
  // The volume ends 40 MiB after its start: 40 << 11 = 81920 sectors, so it ends at 83968.
  EXPECT_EQ(fs.endSector, 2048u + (40u << 11));
  EXPECT_EQ(fs.type, "FAT32");
  EXPECT_NE(deep.node("Root/Photos/Holiday 2024/Day Two"), nullptr);
  EXPECT_EQ(deep.fileNames("Root/Photos/Holiday 2024/Day Two"),
            std::vector<std::string>{"NOTES.TXT"});
}

TEST(DeepFatImages, TwoFatFileSystemsOnOneDisk) {
  const auto two = quendrix::test::fixtureDir() / "fat" / "two_parts.img";
  QUENDRIX_REQUIRE_FIXTURE(two);
  PatchedImage img(two);
  Deep deep;
  deep.run(img, img.size() / 512, "FAT32");
  ASSERT_EQ(deep.tables.found.size(), 2u);
  const auto& first = deep.tables.found.rows()[0];
  const auto& second = deep.tables.found.rows()[1];
  EXPECT_EQ(first.startSector, 2048u);
  EXPECT_EQ(first.type, "FAT16");
  EXPECT_EQ(second.startSector, 36864u);
  EXPECT_EQ(second.type, "FAT32");
  // Both volumes hold the same tree with the same cluster numbers: the second's folders are
  // merged into the first's, which list the first volume's files.
  const auto* old = deep.node("Root/Docs/Old");
  ASSERT_NE(old, nullptr);
  EXPECT_EQ(old->cluster0Sector, first.cluster0Start);
  EXPECT_EQ(deep.fileNames("Root/Docs/Old"), std::vector<std::string>{"OLD.TXT"});
  // Making the second current through its Cluster0Start gives its own parameters.
  fsrecovery::VolumeParams params;
  // The second row's Cluster0Start selects that row.
  ASSERT_TRUE(makeFolderFileSystemCurrent(deep.tables.found, second.cluster0Start, 163839, params));
  EXPECT_EQ(params.fileSystemType, "FAT32");
  EXPECT_EQ(params.firstSector, 36864u);
  EXPECT_EQ(params.spc, 1u);
  // Cluster0Start 0 matches no row, which gives the first row, FAT16.
  ASSERT_TRUE(makeFolderFileSystemCurrent(deep.tables.found, 0, 163839, params));
  EXPECT_EQ(params.fileSystemType, "FAT16");
}

// ---- NTFS ----------------------------------------------------------------------------

TEST(DeepNtfs, IndexBufferWhoseFirstEntryParentIsBelow5IsIgnored) {
  PatchedImage img(std::uint64_t{4096} * 512);
  // The first entry's parent is 3, below 5, so that buffer is skipped. The kept row holds sector
  // 2000, parent 40 and the 7 passed to putIndexBuffer.
  putIndexBuffer(img, 1000, {{.own = 64, .parent = 3, .name = u"a.txt"}});
  putIndexBuffer(img, 2000, {{.own = 65, .parent = 40, .name = u"b.txt"}}, 7);
  Deep deep;
  deep.run(img, 4096, "NTFS");
  ASSERT_EQ(deep.tables.indexBuffers.size(), 1u);
  EXPECT_EQ(deep.tables.indexBuffers[0], (IndexBufferRow{2000, 40, 7}));
}

TEST(DeepNtfs, SameDirectoryRecordMetTwiceGivesOneFolder) {
  PatchedImage img(std::uint64_t{8192} * 512);
  putRecord(img, 1000, {.number = 40, .name = "Photos", .directory = true});
  // The same record 40 found at sectors 1000 and 5000 still yields a single folder.
  putRecord(img, 5000, {.number = 40, .name = "Photos", .directory = true});
  Deep deep;
  deep.run(img, 8192, "NTFS");
  EXPECT_EQ(deep.nodesWithSelf(40), 1u);
  EXPECT_NE(deep.node("Root/Photos"), nullptr);
}

TEST(DeepNtfs, FilesWithoutTheirFolderGoUnderNumberedFolders) {
  PatchedImage img(std::uint64_t{8192} * 512);
  putRecord(img, 1000, {.number = 80, .parent = 70, .name = "one.txt", .residentSize = 5});
  putRecord(img, 1002, {.number = 81, .parent = 70, .name = "two.txt", .residentSize = 6});
  putRecord(img, 1004, {.number = 82, .parent = 71, .name = "three.txt", .residentSize = 7});
  Deep deep;
  deep.run(img, 8192, "NTFS");
  // The parents 70 and 71 have no records, so their files go under numbered folders DIR1 and DIR2
  // inside the miscellaneous folder. Numbers are given in the order parents are met, and no DIR3
  // exists.
  const std::string misc = "Root/" + std::string(fsrecovery::kMiscellaneousName);
  EXPECT_EQ(deep.fileNames(misc + "/DIR1"), (std::vector<std::string>{"one.txt", "two.txt"}));
  EXPECT_EQ(deep.fileNames(misc + "/DIR2"), std::vector<std::string>{"three.txt"});
  EXPECT_EQ(deep.item(misc + "/DIR3"), fsrecovery::kNoItem);
  // The table leaves the size of record rows empty; the list reads it from the record.
  EXPECT_FALSE(deep.model.ntfsEntries().rows()[0].size);
  EXPECT_EQ(deep.files(misc + "/DIR1")[1].size, 6u);
}

TEST(DeepNtfs, IndexEntriesSkipShortNamesOversizedFilesAndDecodeUtf16) {
  PatchedImage img(std::uint64_t{8192} * 512);
  putRecord(img, 1000, {.number = 40, .name = "Docs", .directory = true});
  // Both the short name and the long name refer to file 90, and only the long one is listed.
  // huge.bin claims exactly the byte size of the whole image and is dropped. The two non-ASCII
  // names check UTF-16 to UTF-8 decoding: one has only two-byte characters, and one has a
  // surrogate pair that becomes a four-byte sequence.
  putIndexBuffer(img, 3000,
                 {{.own = 90, .parent = 40, .name = u"LONGFI~1.TXT", .realSize = 10},
                  {.own = 90, .parent = 40, .name = u"Long File Name.txt", .realSize = 10},
                  {.own = 91, .parent = 40, .name = u"huge.bin", .realSize = 8192ull * 512},
                  {.own = 92, .parent = 40, .name = u"\u0424\u0430\u0439\u043B.txt", .realSize = 3},
                  {.own = 93, .parent = 40, .name = u"\U0001F600.txt", .realSize = 4},
                  {.own = 94, .parent = 40, .name = u"Sub", .folder = true}});
  Deep deep;
  deep.run(img, 8192, "NTFS");
  EXPECT_EQ(deep.fileNames("Root/Docs"),
            (std::vector<std::string>{"Long File Name.txt", "\xD0\xA4\xD0\xB0\xD0\xB9\xD0\xBB.txt",
                                      "\xF0\x9F\x98\x80.txt"}));
  EXPECT_EQ(deep.files("Root/Docs")[0].size, 10u);
  EXPECT_NE(deep.node("Root/Docs/Sub"), nullptr);
}

TEST(DeepNtfsImages, VolumeAt2048ScannedOverTheWholeDiskDerivesItsStart) {
  const auto tree = quendrix::test::fixtureDir() / "ntfs" / "tree.img";
  // The marker file means the NTFS fixture could not be built, so the test is skipped instead of
  // failing.
  if (std::filesystem::exists(quendrix::test::fixtureDir() / "ntfs" / "fuse-unavailable")) {
    GTEST_SKIP() << "no FUSE on this machine: the NTFS fixture could not be filled";
  }
  QUENDRIX_REQUIRE_FIXTURE(tree);
  quendrix::test::TempDir dir;
  const auto disk = diskWith(dir, tree, 40ull << 20);
  PatchedImage img(disk);
  Deep deep;
  deep.run(img, img.size() / 512, "NTFS");
  EXPECT_TRUE(deep.outcome.ntfsOrigin.derived);
  EXPECT_EQ(deep.outcome.ntfsOrigin.start, 2048u);
  EXPECT_EQ(deep.outcome.ntfsOrigin.spc, 8u);
  ASSERT_EQ(deep.tables.found.size(), 1u);
  // For NTFS, the found row's Cluster0Start equals the derived volume start.
  EXPECT_EQ(deep.tables.found.rows()[0].cluster0Start, 2048u);
  EXPECT_EQ(deep.outcome.params.cluster0Start, 2048u);
  const auto files = deep.files("Root/docs");
  const auto a =
      std::find_if(files.begin(), files.end(), [](const auto& r) { return r.name == "a.txt"; });
  ASSERT_NE(a, files.end());
  EXPECT_EQ(a->size, 6u);
  EXPECT_NE(deep.node("Root/docs/sub"), nullptr);
  // Saving reads the data runs from the derived volume start, byte for byte.
  EXPECT_EQ(deep.saved("Root/docs", "report.pdf"), std::string(5000, 'r'));
  EXPECT_EQ(deep.saved("Root/docs/sub", "b.jpg"), std::string(3000, 'j'));
  EXPECT_EQ(deep.saved("Root/photos", "p1.jpg"), std::string(20000, 'p'));
}

TEST(DeepNtfs, WithoutBothMftCopiesTheRangeStartAndEightSectorsPerClusterAreAssumed) {
  PatchedImage img(std::uint64_t{8192} * 512);
  putRecord(img, 3000, {.number = 0, .name = "$MFT", .dataLcn = 100});
  Deep deep;
  // Scanning starts at sector 16. A lone $MFT record gives no second location to compare with, so
  // the range start and 8 sectors per cluster are assumed.
  deep.run(img, 8192, "NTFS", 16);
  EXPECT_FALSE(deep.outcome.ntfsOrigin.derived);
  EXPECT_EQ(deep.outcome.ntfsOrigin.start, 16u);
  EXPECT_EQ(deep.outcome.ntfsOrigin.spc, 8u);
}

TEST(DeepNtfs, BothMftCopiesGiveTheVolumeStartAndClusterSize) {
  PatchedImage img(std::uint64_t{8192} * 512);
  // A volume at sector 1000 with 4 sectors per cluster: $MFT at cluster 500, $MFTMirr at 100.
  putRecord(img, 1000 + 4 * 100, {.number = 0, .name = "$MFT", .dataLcn = 500});
  putRecord(img, 1000 + 4 * 500, {.number = 0, .name = "$MFT", .dataLcn = 500});
  putRecord(img, 1000 + 4 * 500 + 2, {.number = 1, .name = "$MFTMirr", .dataLcn = 100});
  Deep deep;
  deep.run(img, 8192, "NTFS");
  EXPECT_TRUE(deep.outcome.ntfsOrigin.derived);
  EXPECT_EQ(deep.outcome.ntfsOrigin.start, 1000u);
  EXPECT_EQ(deep.outcome.ntfsOrigin.spc, 4u);
}

// ---- Start checks and the type preset ----------------------------------------------------

TEST(DeepStart, ChecksInOrder) {
  // Each request is given as drive selected, range start, range end and wanted type. Each case
  // breaks one field: no drive, start equal to end, no start, and an Unknown type.
  EXPECT_EQ(checkDeepStart({false, 0, 10, "NTFS"}).message, kSelectDriveText);
  EXPECT_EQ(checkDeepStart({true, 10, 10, "NTFS"}).message, kRangeText);
  EXPECT_EQ(checkDeepStart({true, std::nullopt, 10, "NTFS"}).refusal, DeepStartRefusal::BadRange);
  EXPECT_EQ(checkDeepStart({true, 0, 10, "Unknown"}).message, kSelectTypeText);
  EXPECT_TRUE(checkDeepStart({true, 0, 10, "FAT32"}).ok());
}

TEST(DeepStart, UnknownTypeStartsNothing) {
  PatchedImage img(std::uint64_t{100} * 512);
  Deep deep;
  NullProgressSink progress;
  DeepSearch search(img, deep.model, deep.tables, deep.dirNames, deep.clock, deep.reporter);
  const auto outcome = search.run({"image", 0, 99, "Unknown"}, progress, {});
  EXPECT_EQ(outcome.result, DeepSearchOutcome::Result::Refused);
  EXPECT_EQ(outcome.message, kSelectTypeText);
  // A refused start reads nothing from the image.
  EXPECT_EQ(outcome.sectorsScanned, 0u);
}

TEST(DeepStart, TypePresetFromThePartitionsType) {
  const std::vector<std::pair<std::string, std::string>> cases{
      {"FAT16", "FAT16"}, {"FAT", "FAT16"},     {"FAT32", "FAT32"}, {"FAT32 LBA", "FAT32"},
      {"NTFS", "NTFS"},   {"exFAT", "Unknown"}, {"", "Unknown"},    {"Linux", "Unknown"}};
  // Both FAT types and NTFS map to their preset; every other partition type, including the empty
  // one, gives Unknown.
  for (const auto& [type, preset] : cases) EXPECT_EQ(wantedTypePreset(type), preset) << type;
}

}  // namespace
}  // namespace quendrix::deepsearch
