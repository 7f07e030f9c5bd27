/*
 * Turns a FAT file row into the sector extents that hold its data and copies them into the target
 * through a BlockCopier. extract works out the cluster count from the size and tries the chain in
 * the first FAT, then the second, through fittingChain. When neither holds exactly that many
 * clusters, it takes one contiguous run from the first cluster. The flags are checked and the
 * target opened only after the extents are known. The read buffer is sized on the first extraction
 * and reused by later ones.
 */
#include "saving/fat_file_extractor.hpp"

#include <limits>
#include <optional>

#include "fsrecovery/cluster_chain.hpp"
#include "fsrecovery/fat_geometry.hpp"
#include "saving/block_copier.hpp"
#include "saving/extraction_flags.hpp"
#include "storage/sector.hpp"

namespace quendrix::saving {

namespace {

// The chain in the FAT copy at fatFirstSector when it holds exactly n clusters.
std::optional<fsrecovery::ClusterChain> fittingChain(storage::Volume& volume,
                                                     const fsrecovery::VolumeParams& params,
                                                     std::uint32_t first, std::uint64_t n,
                                                     std::uint64_t fatFirstSector,
                                                     const ExtractionControl& control) {
  fsrecovery::ChainWalkLimits limits;
  limits.fatFirstSector = fatFirstSector;
  // n + 1 links let a chain longer than n show itself: the walk then returns n + 1 clusters, not
  // n, and the chain is refused.
  limits.maxLinks = n + 1;
  // The skip flag is only read here, not cleared, so flaggedResult in extract still sees it
  // afterwards, clears it and returns Skipped.
  limits.cancelled = [&control] {
    return (control.stopSaving != nullptr && control.stopSaving->load()) ||
           (control.skip != nullptr && control.skip->load());
  };
  auto walked = fsrecovery::walkClusterChain(volume, params, first, limits);
  // A chain that loops would run on past n + 1 links: it does not fit.
  if (walked.looped || walked.clusters.size() != n) return std::nullopt;
  return std::move(walked.clusters);
}

// The chain's clusters as extents, neighbours joined.
std::vector<FileExtent> chainExtents(const fsrecovery::VolumeParams& params,
                                     const fsrecovery::ClusterChain& chain) {
  std::vector<FileExtent> extents;
  for (const std::uint32_t cluster : chain) {
    const auto sector = fsrecovery::clusterFirstSector(params, cluster);
    // A cluster with no first sector ends the list there, so none of the clusters after it are
    // copied.
    if (!sector) break;
    // Example: with spc 4, clusters at sectors 100 and 104 give 100 + 4 == 104, so they join into
    // one extent of 8 sectors.
    if (!extents.empty() && !extents.back().hole &&
        extents.back().firstSector + extents.back().sectors == *sector) {
      extents.back().sectors += params.spc;
    } else {
      extents.push_back({*sector, params.spc, false});
    }
  }
  return extents;
}

}  // namespace

FatFileExtractor::FatFileExtractor(storage::Volume& volume, const fsrecovery::VolumeParams& params)
    : volume_(volume), params_(params) {}

ExtractResult FatFileExtractor::extract(const fsrecovery::FileListRow& file, FileTarget& target,
                                        const ExtractionControl& control) {
  const std::uint64_t size = file.size;
  // A zero spc would make clusterBytes zero and divide by zero below; a selfCluster beyond 32 bits
  // cannot be a FAT cluster number.
  if (params_.spc == 0 || file.selfCluster > std::numeric_limits<std::uint32_t>::max()) {
    return ExtractResult::NotWritten;
  }
  const auto first = static_cast<std::uint32_t>(file.selfCluster);
  // Clusters 0 and 1 are not data clusters: a file with data cannot start there.
  if (size != 0 && first < 2) return ExtractResult::NotWritten;

  const std::uint64_t clusterBytes = std::uint64_t{params_.spc} * storage::kSectorSize;
  // Rounded up: with spc 8 a cluster is 4096 bytes, so size 5000 gives 1 + 1 = 2 clusters; size 0
  // gives n 0 and no extents.
  const std::uint64_t n = size / clusterBytes + (size % clusterBytes != 0 ? 1 : 0);

  std::vector<FileExtent> extents;
  if (n != 0) {
    auto chain = fittingChain(volume_, params_, first, n, params_.firstFat, control);
    if (!chain) chain = fittingChain(volume_, params_, first, n, params_.secondFat, control);
    if (chain) {
      extents = chainExtents(params_, *chain);
    } else if (const auto start = fsrecovery::clusterFirstSector(params_, first)) {
      // One cluster after another from the first.
      extents.push_back({*start, n * params_.spc, false});
    }
  }

  // The check comes after the chain walks, which read the FAT, and before open, so a file skipped
  // or stopped meanwhile is never created.
  if (const auto flagged = flaggedResult(control)) return *flagged;
  const auto opened = target.open();
  if (opened != FileTarget::OpenResult::Opened) return notOpened(opened);
  if (buffer_.empty())
    buffer_.resize(std::size_t{BlockCopier::kReadSectors} * storage::kSectorSize);

  const BlockGrid grid{params_.spc < 8 ? 1u : 8u, params_.spc};
  BlockCopier copier(volume_, target, control, grid, UnreadableBlock::EndsFile, size, buffer_);
  for (const auto& extent : extents) {
    // A false from copy ends the loop; finish then gives the result for what was written.
    if (!copier.copy(extent)) break;
  }
  return copier.finish();
}

}  // namespace quendrix::saving
