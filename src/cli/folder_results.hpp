#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "basic_output.hpp"
#include "cli_context.hpp"
#include "fsrecovery/child_folder_rows.hpp"
#include "fsrecovery/folder_listing.hpp"
#include "fsrecovery/local_clock.hpp"
#include "fsrecovery/recovered_item_model.hpp"

namespace quendrix::cli {

// What the file-system commands print of a rebuilt tree.
struct FolderResultsOptions {
  bool tree = false;
  std::optional<std::string> list;  // one folder's rows, such as Root/dir1
  bool all = false;
  bool json = false;
  // When set, called once every folder has been opened, in place of the printing (saving,
  // "Open"); its result is the exit code.
  std::function<int()> instead{};
};

// Builds the --json document from every folder row and the listed files.
using FolderResultsJson = std::function<std::string(const std::vector<PathRow>& folders,
                                                    const std::vector<PathRow>& files)>;

// Opens every folder once, as a user selecting it would (lost folders take the names their
// parent's directory gives them), then prints: the JSON document; or the headline, the tree
// (by default, or with --tree), the --list folder's rows and with --all every folder's files.
// A Ctrl-C that comes after `scanStopped` ends the listing early. Returns the exit code:
// 130 when the scan or the listing was interrupted, 2 for a --list path that names no folder.
int reportFolderResults(CliContext& ctx, fsrecovery::RecoveredItemModel& model,
                        fsrecovery::FolderListing& listing, fsrecovery::FolderTimes times,
                        const fsrecovery::LocalClock& clock, const FolderResultsOptions& o,
                        bool scanStopped, const std::string& headline,
                        const FolderResultsJson& json);

}  // namespace quendrix::cli
