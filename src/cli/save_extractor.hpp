#pragma once

#include <memory>

#include "fsrecovery/volume_params.hpp"
#include "saving/file_extractor.hpp"
#include "storage/volume.hpp"

namespace quendrix::cli {

// The extractor that reads the scanned volume's files; nullptr when there is none for it.
std::unique_ptr<saving::FileExtractor> extractorFor(storage::Volume& volume,
                                                    const fsrecovery::VolumeParams& params);

}  // namespace quendrix::cli
