/*
 * Picks the extractor for a volume by the file-system name in its parameters; FAT16 and FAT32
 * share one.
 */
#include "saving/make_file_extractor.hpp"

#include "saving/fat_file_extractor.hpp"
#include "saving/ntfs_file_extractor.hpp"

namespace quendrix::saving {

std::unique_ptr<FileExtractor> makeFileExtractor(storage::Volume& volume,
                                                 const fsrecovery::VolumeParams& params) {
  if (params.fileSystemType == "FAT16" || params.fileSystemType == "FAT32") {
    return std::make_unique<FatFileExtractor>(volume, params);
  }
  if (params.fileSystemType == "NTFS") return std::make_unique<NtfsFileExtractor>(volume, params);
  // Callers must check for nullptr.
  return nullptr;
}

}  // namespace quendrix::saving
