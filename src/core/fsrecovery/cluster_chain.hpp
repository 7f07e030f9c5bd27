#pragma once

#include <cstdint>
#include <functional>
#include <stop_token>
#include <vector>

#include "fsrecovery/volume_params.hpp"
#include "storage/volume.hpp"

namespace quendrix::fsrecovery {

// The cluster numbers of one FAT chain, in chain order.
using ClusterChain = std::vector<std::uint32_t>;

// Walks the chain from `start` in the first FAT: FAT16 takes the 16-bit entry at index
// cluster mod 256 of FAT sector firstFAT + cluster / 256 and goes on while it lies in 2 to
// 0xFFF6; FAT32 the 32-bit entry (not masked) at cluster mod 128 of sector firstFAT +
// cluster / 128, while in 2 to 0x0FFFFFF6. A start below 2 gives an empty chain. The walk
// ends at the end mark, a bad or free cluster, a FAT sector past SPF or unreadable, a
// firstFAT of 0, the stop token, a cluster seen before (the chain keeps each cluster once), or
// after as many links as the volume has clusters. FAT sectors come through the volume's
// cache, so a contiguous chain reads each FAT sector once; building the chain is O(n).
ClusterChain walkClusterChain(storage::Volume& volume, const VolumeParams& params,
                              std::uint32_t start, std::stop_token stop = {});

// How far one walk may go: which FAT copy it reads and how many clusters it collects.
struct ChainWalkLimits {
  std::uint64_t fatFirstSector = 0;  // absolute: firstFat or secondFat; 0 gives an empty chain
  std::uint64_t maxLinks = 0;        // the walk ends once it holds this many clusters
  // Polled before every link; true ends the walk.
  std::function<bool()> cancelled{};
};

struct LimitedChain {
  ClusterChain clusters;
  // The chain came back to a cluster it had passed; it is cut before the repeat, but it
  // would have run on without end.
  bool looped = false;
};

// The same walk as above in the FAT copy and up to the number of links the limits give
// (the volume's cluster count still bounds it).
LimitedChain walkClusterChain(storage::Volume& volume, const VolumeParams& params,
                              std::uint32_t start, const ChainWalkLimits& limits);

}  // namespace quendrix::fsrecovery
