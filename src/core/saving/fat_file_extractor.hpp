#pragma once

#include <cstddef>
#include <vector>

#include "fsrecovery/volume_params.hpp"
#include "saving/file_extractor.hpp"
#include "storage/volume.hpp"

namespace quendrix::saving {

// Reads a FAT16 or FAT32 file from its first cluster (the row's selfCluster). Its n clusters
// (n = size / cluster size, rounded up) follow the chain in the first FAT, or in the second
// when the first does not give exactly n, or else lie one after another from the first
// cluster: the usual case for a deleted file, whose FAT entries are free. A chain is walked
// for at most n + 1 links, so a deleted file costs one FAT read. Data is read in blocks of
// one sector (fewer than 8 sectors per cluster) or 8 sectors; a block that cannot be read
// ends the file there.
class FatFileExtractor final : public FileExtractor {
 public:
  // The volume starts at params.firstSector; the parameters are the scan's working copy.
  FatFileExtractor(storage::Volume& volume, const fsrecovery::VolumeParams& params);

  ExtractResult extract(const fsrecovery::FileListRow& file, FileTarget& target,
                        const ExtractionControl& control) override;

 private:
  storage::Volume& volume_;
  fsrecovery::VolumeParams params_;
  std::vector<std::byte> buffer_;
};

}  // namespace quendrix::saving
