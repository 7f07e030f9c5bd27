#pragma once

#include "fsrecovery/file_list_row.hpp"
#include "saving/extraction.hpp"
#include "saving/file_target.hpp"

namespace quendrix::saving {

// Reads the data of one recovered file from the scanned volume into its target. One
// implementation per file system; the saving walk and "Open" hold one for the volume whose
// files they save. A file row gives the size and where the data starts: the first cluster on
// FAT, the MFT record sector on NTFS (selfCluster).
class FileExtractor {
 public:
  virtual ~FileExtractor() = default;
  virtual ExtractResult extract(const fsrecovery::FileListRow& file, FileTarget& target,
                                const ExtractionControl& control) = 0;
};

}  // namespace quendrix::saving
