#pragma once

#include <memory>

#include "fsrecovery/volume_params.hpp"
#include "saving/file_extractor.hpp"
#include "storage/volume.hpp"

namespace quendrix::saving {

// The extractor for the volume's file system (params.fileSystemType "FAT16", "FAT32" or
// "NTFS"); nullptr for any other. The volume is the scanned one, opened from
// params.devicePath at params.firstSector (as the listing's volume is); it and the extractor
// are used on one thread, and the volume outlives the extractor.
std::unique_ptr<FileExtractor> makeFileExtractor(storage::Volume& volume,
                                                 const fsrecovery::VolumeParams& params);

}  // namespace quendrix::saving
