#pragma once

#include <optional>
#include <string>
#include <vector>

#include "cli_context.hpp"
#include "fsrecovery/folder_listing.hpp"
#include "fsrecovery/recovered_item_model.hpp"
#include "fsrecovery/volume_params.hpp"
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

// What a finished Basic Search hands to saving.
struct ScannedVolume {
  fsrecovery::RecoveredItemModel& model;
  fsrecovery::FolderListing& listing;
  const fsrecovery::VolumeParams& params;
  storage::Volume& volume;
  std::string sourcePath;  // the device or image file the volume lies on
};

// --save: counts and saves the selection (everything when nothing is selected) under the
// destination. --open: writes one file's temporary copy and prints its path.
int runBasicSave(CliContext& ctx, const SaveOptions& options, ScannedVolume scanned);

}  // namespace quendrix::cli
