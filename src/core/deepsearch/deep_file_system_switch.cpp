/*
 * Keeps one set of working parameters and one extractor on a single found file system at a time,
 * and switches both when saving reaches a folder from another found FAT file system. Switching is
 * off for NTFS results or an empty table.
 */
#include "deepsearch/deep_file_system_switch.hpp"

#include "saving/make_file_extractor.hpp"

namespace quendrix::deepsearch {

saving::ExtractResult DeepFileSystemSwitch::CurrentExtractor::extract(
    const fsrecovery::FileListRow& file, saving::FileTarget& target,
    const saving::ExtractionControl& control) {
  // Null when no extractor was made for the current type; NotWritten is returned instead of a call
  // through null.
  if (current == nullptr) return saving::ExtractResult::NotWritten;
  return current->extract(file, target, control);
}

DeepFileSystemSwitch::DeepFileSystemSwitch(storage::Volume& volume,
                                           const FoundFileSystemTable& found,
                                           const fsrecovery::VolumeParams& working)
    : volume_(volume),
      found_(found),
      params_(working),
      rangeLast_(working.lastSector),
      switching_(working.fileSystemType != "NTFS" && !found.empty()) {
  // The scan leaves the first found file system current.
  if (switching_) deepsearch::makeCurrent(found_.rows().front(), rangeLast_, params_);
  extractor_.current = saving::makeFileExtractor(volume_, params_);
}

void DeepFileSystemSwitch::load(std::size_t index) {
  // currentRow_ starts at 0, which matches the row the constructor made current.
  if (!switching_ || index >= found_.size() || index == currentRow_) return;
  // When the row is rejected, currentRow_ and the extractor stay on the previous row.
  if (!deepsearch::makeCurrent(found_.rows()[index], rangeLast_, params_)) return;
  currentRow_ = index;
  extractor_.current = saving::makeFileExtractor(volume_, params_);
}

void DeepFileSystemSwitch::makeCurrent(const fsrecovery::FolderNode& folder) {
  if (!switching_) return;
  const std::uint32_t number =
      folder.cluster0Sector == 0 ? 0 : found_.numberOfCluster0(folder.cluster0Sector);
  // The row number is taken as 1-based, with 0 for no match; both 0 cases fall back to row 0. For
  // example, number 3 loads row 2.
  load(number == 0 ? 0 : number - 1);
}

void DeepFileSystemSwitch::forEachFileSystem(const std::function<void()>& each) {
  if (!switching_) return each();
  for (std::size_t i = 0; i < found_.size(); ++i) {
    load(i);
    // A row that failed to load is skipped, because currentRow_ did not move to it.
    if (currentRow_ == i) each();
  }
  // Leaves the first row current, as the constructor did.
  load(0);
}

}  // namespace quendrix::deepsearch
