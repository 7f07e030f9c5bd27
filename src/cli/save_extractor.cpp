#include "save_extractor.hpp"

namespace quendrix::cli {

// TODO: makeFileExtractor (saving/make_file_extractor.hpp) once the extractors are in.
std::unique_ptr<saving::FileExtractor> extractorFor(storage::Volume&,
                                                    const fsrecovery::VolumeParams&) {
  return nullptr;
}

}  // namespace quendrix::cli
