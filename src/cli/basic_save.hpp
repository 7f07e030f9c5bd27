#pragma once

#include <optional>
#include <string>
#include <vector>

#include "cli_context.hpp"
#include "fsrecovery/folder_listing.hpp"
#include "fsrecovery/recovered_item_model.hpp"
#include "fsrecovery/volume_params.hpp"
#include "saving/file_extractor.hpp"
#include "saving/file_system_switch.hpp"
#include "storage/volume.hpp"

namespace CLI {
class App;
}

namespace quendrix::cli {

// The saving options of `basic`: --save with its destination and selection, or --open.
struct SaveOptions {
  bool save = false;
  std::string destination;
  std::vector<std::string> select;
  std::string onConflict = "rename";
  std::string longPaths = "misc";
  bool allowSameDevice = false;
  std::optional<std::string> open;

  bool wanted() const { return save || open.has_value(); }
};

void addSaveOptions(CLI::App& cmd, SaveOptions& options);

// What a finished Basic or Deep Search hands to saving.
struct ScannedVolume {
  fsrecovery::RecoveredItemModel& model;
  fsrecovery::FolderListing& listing;
  const fsrecovery::VolumeParams& params;
  storage::Volume& volume;
  std::string sourcePath;  // the device or image file the volume lies on
  // Deep Search: makes each folder's file system current before it is read; `params` must
  // follow its switches, and `extractor` read through the current file system. Basic Search
  // leaves both unset: one file system, files read with an extractor made from `params`.
  saving::FileSystemSwitch* switcher = nullptr;
  saving::FileExtractor* extractor = nullptr;
};

// --save: counts and saves the selection (everything when nothing is selected) under the
// destination. --open: writes one file's temporary copy and prints its path. Basic and Deep
// Search save through here.
int runBasicSave(CliContext& ctx, const SaveOptions& options, ScannedVolume scanned);

}  // namespace quendrix::cli
