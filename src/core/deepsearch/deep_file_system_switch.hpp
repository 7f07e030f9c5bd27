#pragma once

#include <cstddef>
#include <functional>
#include <memory>

#include "deepsearch/found_file_system_table.hpp"
#include "fsrecovery/folder_node.hpp"
#include "fsrecovery/volume_params.hpp"
#include "saving/file_extractor.hpp"
#include "saving/file_system_switch.hpp"
#include "storage/volume.hpp"

namespace quendrix::deepsearch {

// Saving over the results of a Deep scan: one tree may hold the folders of several found FAT
// file systems, so before a folder's directory is read its own file system (the found row
// with the folder's Cluster0Start; the first for "Root", "QVX_Miscellaneous" and folders of
// none) is made current. The folder-file source reads through params(), which follows every
// switch; extractor() reads through the current file system. NTFS results have one volume:
// nothing is switched. `volume` starts at sector 0 of the scanned device and outlives this.
class DeepFileSystemSwitch final : public saving::FileSystemSwitch {
 public:
  DeepFileSystemSwitch(storage::Volume& volume, const FoundFileSystemTable& found,
                       const fsrecovery::VolumeParams& working);

  void makeCurrent(const fsrecovery::FolderNode& folder) override;
  void forEachFileSystem(const std::function<void()>& each) override;

  // The current file system's parameters; the reference stays valid across switches.
  const fsrecovery::VolumeParams& params() const { return params_; }
  // Reads files from the current file system; writes nothing for a type without an extractor.
  saving::FileExtractor& extractor() { return extractor_; }
  // Whether an extractor exists for the results' file system type.
  bool canExtract() const { return extractor_.current != nullptr; }

 private:
  // Forwards to the extractor of the file system made current last.
  struct CurrentExtractor final : saving::FileExtractor {
    std::unique_ptr<saving::FileExtractor> current;
    saving::ExtractResult extract(const fsrecovery::FileListRow& file, saving::FileTarget& target,
                                  const saving::ExtractionControl& control) override;
  };

  // Makes row `index` (from 0) current unless it is already.
  void load(std::size_t index);

  storage::Volume& volume_;
  const FoundFileSystemTable& found_;
  fsrecovery::VolumeParams params_;
  std::uint64_t rangeLast_;
  bool switching_;
  std::size_t currentRow_ = 0;
  CurrentExtractor extractor_;
};

}  // namespace quendrix::deepsearch
