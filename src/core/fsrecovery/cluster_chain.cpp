#include "fsrecovery/cluster_chain.hpp"

#include <algorithm>
#include <limits>

#include "fsrecovery/fat_geometry.hpp"
#include "storage/little_endian.hpp"

namespace quendrix::fsrecovery {

namespace {

// A chain that returned to a cluster it had passed: Brent's search found a cycle of length
// `period`; the chain is cut where its first cluster comes round again.
void cutAtRepeat(ClusterChain& chain, std::size_t period) {
  for (std::size_t i = 0; i + period < chain.size(); ++i) {
    if (chain[i] == chain[i + period]) {
      chain.resize(i + period);
      return;
    }
  }
}

}  // namespace

ClusterChain walkClusterChain(storage::Volume& volume, const VolumeParams& params,
                              std::uint32_t start, std::stop_token stop) {
  ChainWalkLimits limits;
  limits.fatFirstSector = params.firstFat;
  limits.maxLinks = std::numeric_limits<std::uint64_t>::max();
  limits.cancelled = [&stop] { return stop.stop_requested(); };
  return walkClusterChain(volume, params, start, limits).clusters;
}

LimitedChain walkClusterChain(storage::Volume& volume, const VolumeParams& params,
                              std::uint32_t start, const ChainWalkLimits& limits) {
  LimitedChain result;
  ClusterChain& chain = result.clusters;
  if (start < 2 || limits.fatFirstSector == 0 || limits.maxLinks == 0) return result;
  const bool fat32 = isFat32(params);
  const std::uint32_t perSector = fat32 ? 128 : 256;
  const std::uint32_t lastValid = fat32 ? 0x0FFFFFF6 : 0xFFF6;
  // No chain is longer than the clusters the volume has (at least one link always).
  const std::uint64_t maxLinks =
      std::min(std::max<std::uint64_t>(clusterCount(params), 1), limits.maxLinks);

  // Brent's cycle search: compare every cluster with a saved one, saved afresh at powers of 2.
  std::uint32_t saved = start;
  std::size_t power = 1;
  std::size_t sinceSaved = 0;

  std::uint32_t cluster = start;
  chain.push_back(cluster);
  while (chain.size() < maxLinks && !(limits.cancelled && limits.cancelled())) {
    const std::uint64_t fatSector = cluster / perSector;
    if (fatSector >= params.spf) break;
    const auto bytes = absoluteSector(volume, limits.fatFirstSector + fatSector);
    if (!bytes) break;
    const std::size_t offset = (cluster % perSector) * (fat32 ? 4u : 2u);
    const std::uint32_t next =
        fat32 ? storage::u32Or0(*bytes, offset) : storage::u16Or0(*bytes, offset);
    if (next < 2 || next > lastValid) break;
    cluster = next;
    chain.push_back(cluster);
    ++sinceSaved;
    if (cluster == saved) {
      cutAtRepeat(chain, sinceSaved);
      result.looped = true;
      break;
    }
    if (sinceSaved == power) {
      saved = cluster;
      power *= 2;
      sinceSaved = 0;
    }
  }
  return result;
}

}  // namespace quendrix::fsrecovery
