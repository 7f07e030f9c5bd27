#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "fsrecovery/ntfs_volume.hpp"
#include "fsrecovery/volume_params.hpp"
#include "saving/file_extractor.hpp"
#include "storage/volume.hpp"

namespace quendrix::saving {

// Reads an NTFS file from its MFT record, at the absolute sector in the row's selfCluster. The
// record is fixed up and its unnamed $DATA found: resident data is written from the 24 bytes
// after the attribute's start; non-resident data is copied along its run list, cluster by
// cluster as it lies on disk (compressed or encrypted data as stored), sparse runs as zeros
// without reading. A block that cannot be read, or lies past the volume, is left out and the
// copy goes on, so the file is shorter by it; runs that end before the size leave the file
// shorter. A record without data (or with only named streams) gives an empty file, created
// without replacing a file of the same name. The size is the row's.
//
// A row found in an index buffer ("INDX") has no record of its own there: its entry in the
// buffer (matched by name) names its MFT record, and when that record still carries the name
// the file is read from it; otherwise nothing is written.
class NtfsFileExtractor final : public FileExtractor {
 public:
  // The volume starts at params.firstSector; the parameters are the scan's working copy.
  NtfsFileExtractor(storage::Volume& volume, const fsrecovery::VolumeParams& params);

  ExtractResult extract(const fsrecovery::FileListRow& file, FileTarget& target,
                        const ExtractionControl& control) override;

  // As extract, from a record already read and fixed up.
  ExtractResult extractRecord(std::span<const std::byte> record, std::uint64_t size,
                              FileTarget& target, const ExtractionControl& control);

 private:
  std::uint32_t recordSectors() const;
  std::optional<std::vector<std::byte>> readBlock(std::uint64_t absoluteSector,
                                                  std::uint32_t sectors);
  std::optional<std::vector<std::byte>> recordOfIndexEntry(std::span<std::byte> buffer,
                                                           const std::string& name);
  ExtractResult copyRuns(std::span<const std::byte> record, std::size_t attribute,
                         std::uint64_t size, FileTarget& target, const ExtractionControl& control);

  storage::Volume& volume_;
  fsrecovery::VolumeParams params_;
  std::vector<std::byte> buffer_;
  std::optional<fsrecovery::MftFragmentList> mft_;  // built for the first index-buffer row
};

}  // namespace quendrix::saving
