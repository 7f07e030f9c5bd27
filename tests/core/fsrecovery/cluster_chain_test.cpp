/*
 * Drives walkClusterChain over small in-memory FATs. FatFixture writes each link in its map into
 * the first FAT copy and sets volume parameters with one sector per cluster; each walk builds a
 * fresh volume from them. The parameterised cases cover end marks, bad and free entries, loops and
 * out-of-range starts. Further tests check the volume-size bound, cancellation, the sector cache,
 * and the limited walk used to extract one file.
 */
#include "fsrecovery/cluster_chain.hpp"

#include <gtest/gtest.h>

#include <cctype>

#include <map>
#include <memory>
#include <string>

#include "support/memory_device.hpp"

namespace quendrix::fsrecovery {
namespace {

// A test name made of the case's description: its letters and digits.
std::string caseName(const char* what) {
  std::string name;
  for (const char* p = what; *p != 0; ++p) {
    if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
  }
  return name;
}

// A FAT starting at sector 1 of an in-memory volume; the data area follows it.
struct FatFixture {
  bool fat32 = false;
  std::uint32_t spf = 16;
  std::uint64_t sectors = 100000;
  // Only these links are written, and only into the first copy; every other entry reads as 0,
  // which is free.
  std::map<std::uint32_t, std::uint32_t> links;  // cluster -> FAT entry

  VolumeParams params() const {
    VolumeParams p;
    p.fileSystemType = fat32 ? "FAT32" : "FAT16";
    p.spc = 1;
    p.spf = spf;
    p.firstFat = 1;
    p.secondFat = 1 + spf;
    // The data area starts right after the two FATs, at sector 1 + 2 * spf, and cluster 2 is its
    // first cluster, so cluster 0 would lie two sectors earlier: with spf 16 that is sector 31,
    // and cluster 2 is at 33.
    p.cluster0Start = 1 + 2ull * spf - 2;
    p.firstSector = 0;
    p.lastSector = sectors - 1;
    p.sizeInBytes = sectors * 512;
    return p;
  }
  std::unique_ptr<storage::Volume> volume() const {
    // Only the boot sector and both FAT copies are backed by bytes, while the device reports the
    // full sectors size.
    std::string bytes(512 * (1 + 2 * spf), '\0');
    for (auto [cluster, next] : links) {
      // Each entry is little-endian, 2 bytes on FAT16 and 4 on FAT32, counted from byte 512 where
      // the FAT starts.
      const std::size_t at = 512 + cluster * (fat32 ? 4u : 2u);
      for (unsigned i = 0; i < (fat32 ? 4u : 2u); ++i) {
        bytes[at + i] = static_cast<char>((next >> (8 * i)) & 0xFF);
      }
    }
    auto device = std::make_shared<test::MemoryDevice>(
        std::make_shared<const std::string>(std::move(bytes)), sectors * 512, nullptr);
    return std::make_unique<storage::Volume>(device, 0, sectors);
  }
  ClusterChain walk(std::uint32_t start, std::stop_token stop = {}) const {
    auto v = volume();
    return walkClusterChain(*v, params(), start, stop);
  }
};

struct ChainCase {
  const char* what;
  bool fat32;
  std::map<std::uint32_t, std::uint32_t> links;
  std::uint32_t start;
  ClusterChain expected;
};

class ChainWalk : public ::testing::TestWithParam<ChainCase> {};

TEST_P(ChainWalk, EndsWhereTheFatSays) {
  const auto& c = GetParam();
  FatFixture fat;
  fat.fat32 = c.fat32;
  fat.links = c.links;
  EXPECT_EQ(fat.walk(c.start), c.expected) << c.what;
}

// An end or bad mark ends the chain after the cluster that holds it, and a free entry keeps only
// the start. 0xFFF6 is followed as an ordinary cluster, while an unmasked FAT32 value with high
// bits set is not followed. A loop stops before revisiting a cluster, and a start below 2 gives
// nothing. Cluster 4096 keeps only itself, because with 256 two-byte entries a sector its entry
// would be in FAT sector 16, past spf 16.
INSTANTIATE_TEST_SUITE_P(
    FatChains, ChainWalk,
    ::testing::Values(
        ChainCase{"FAT16 end mark 0xFFF8", false, {{2, 3}, {3, 4}, {4, 0xFFF8}}, 2, {2, 3, 4}},
        ChainCase{"FAT16 end mark 0xFFFF", false, {{2, 3}, {3, 0xFFFF}}, 2, {2, 3}},
        ChainCase{"FAT16 bad cluster", false, {{2, 0xFFF7}}, 2, {2}},
        ChainCase{"FAT16 free entry of a deleted file", false, {}, 7, {7}},
        ChainCase{"FAT16 last link 0xFFF6 is a cluster", false, {{2, 0xFFF6}}, 2, {2, 0xFFF6}},
        ChainCase{"FAT32 end mark 0x0FFFFFF8", true, {{2, 3}, {3, 0x0FFFFFF8}}, 2, {2, 3}},
        ChainCase{"FAT32 end mark 0x0FFFFFFF", true, {{2, 0x0FFFFFFF}}, 2, {2}},
        ChainCase{"FAT32 entries are not masked", true, {{2, 0x10000003}}, 2, {2}},
        ChainCase{"cycle back into the chain", false, {{2, 3}, {3, 4}, {4, 3}}, 2, {2, 3, 4}},
        ChainCase{"cluster pointing at itself", true, {{5, 5}}, 5, {5}},
        ChainCase{"long cycle",
                  true,
                  {{10, 11}, {11, 12}, {12, 13}, {13, 14}, {14, 15}, {15, 10}},
                  10,
                  {10, 11, 12, 13, 14, 15}},
        ChainCase{"start below 2", false, {{0, 3}}, 0, {}},
        ChainCase{"FAT sector past SPF", false, {}, 16 * 256, {16 * 256}}),
    [](const auto& info) { return caseName(info.param.what); });

TEST(ChainWalkBounds, NoMoreLinksThanTheVolumeHasClusters) {
  FatFixture fat;
  // cluster0Start 31 and lastSector 35 put clusters 2, 3 and 4 at sectors 33 to 35; cluster 5
  // would be at sector 36, past the volume, so the chain stops at 4.
  fat.sectors = 1 + 2 * fat.spf + 3;  // three clusters in the data area
  fat.links = {{2, 3}, {3, 4}, {4, 5}, {5, 6}, {6, 0xFFFF}};
  EXPECT_EQ(fat.walk(2), (ClusterChain{2, 3, 4}));
}

TEST(ChainWalkBounds, StopTokenEndsTheWalk) {
  FatFixture fat;
  fat.links = {{2, 3}, {3, 0xFFFF}};
  std::stop_source stop;
  stop.request_stop();
  // The start cluster is kept, and the stopped token ends the walk before its link is followed.
  EXPECT_EQ(fat.walk(2, stop.get_token()), (ClusterChain{2}));
}

TEST(ChainWalkBounds, FatSectorsComeThroughTheCache) {
  FatFixture fat;
  fat.fat32 = true;
  for (std::uint32_t c = 2; c < 2000; ++c) fat.links[c] = c + 1;
  fat.links[2000] = 0x0FFFFFFF;
  auto volume = fat.volume();
  const auto chain = walkClusterChain(*volume, fat.params(), 2);
  // Clusters 2 through 2000 make 1999 links.
  ASSERT_EQ(chain.size(), 1999u);
  EXPECT_EQ(chain.back(), 2000u);
  // 2000 links over 16 FAT sectors of 128 entries: one read per sector.
  EXPECT_LE(volume->deviceReads(), 16u);
}

// The walk for one file's extraction: a FAT copy of its choice, at most a given number of links.
TEST(LimitedChainWalk, LinkLimitFatCopyAndLoops) {
  FatFixture fat;
  fat.links = {{2, 3}, {3, 4}, {4, 5}, {5, 0xFFFF}, {20, 21}, {21, 20}};
  auto volume = fat.volume();
  const auto params = fat.params();
  auto walk = [&](std::uint64_t fatFirst, std::uint64_t maxLinks, std::uint32_t start) {
    // The limits hold the first sector of the FAT copy to read, the most clusters to return, and
    // an optional cancel check.
    return walkClusterChain(*volume, params, start, ChainWalkLimits{fatFirst, maxLinks, {}});
  };
  // A limit of 3 cuts the four-cluster chain after cluster 4.
  EXPECT_EQ(walk(params.firstFat, 3, 2).clusters, (ClusterChain{2, 3, 4}));
  EXPECT_EQ(walk(params.firstFat, 10, 2).clusters, (ClusterChain{2, 3, 4, 5}));
  EXPECT_FALSE(walk(params.firstFat, 10, 2).looped);
  // The second copy is all free here.
  EXPECT_EQ(walk(params.secondFat, 10, 2).clusters, (ClusterChain{2}));
  // A FAT start of 0 or a limit of 0 gives no clusters.
  EXPECT_TRUE(walk(0, 10, 2).clusters.empty());
  EXPECT_TRUE(walk(params.firstFat, 0, 2).clusters.empty());
  const auto loop = walk(params.firstFat, 10, 20);
  // Clusters 20 and 21 point at each other, so the walk stops before repeating and flags the loop.
  EXPECT_TRUE(loop.looped);
  EXPECT_EQ(loop.clusters, (ClusterChain{20, 21}));

  // A cancelled walk keeps its first cluster only.
  const auto cancelled = walkClusterChain(
      *volume, params, 2, ChainWalkLimits{params.firstFat, 10, [] { return true; }});
  EXPECT_EQ(cancelled.clusters, (ClusterChain{2}));
}

TEST(LimitedChainWalk, ADeletedFileCostsOneFatRead) {
  FatFixture fat;  // every entry free
  auto volume = fat.volume();
  const auto params = fat.params();
  const auto chain =
      walkClusterChain(*volume, params, 300, ChainWalkLimits{params.firstFat, 5, {}});
  EXPECT_EQ(chain.clusters, (ClusterChain{300}));
  EXPECT_EQ(volume->deviceReads(), 1u);
}

}  // namespace
}  // namespace quendrix::fsrecovery
