#pragma once

#include <string>

#include "basic_save.hpp"
#include "cli_context.hpp"
#include "folder_results.hpp"

namespace quendrix::cli {

// Loads a Deep Search log instead of scanning, then lists or saves its results as after the
// scan. `deep --load-log`, and `basic --load-log` given a Deep log. Returns the exit code.
int runDeepLog(CliContext& ctx, const std::string& path, bool yes,
               const FolderResultsOptions& results, const SaveOptions& save);

}  // namespace quendrix::cli
