#pragma once

#include <optional>
#include <string>

#include "cli_context.hpp"
#include "fsrecovery/basic_search.hpp"
#include "fsrecovery/recovered_item_model.hpp"
#include "recoverylog/basic_search_log.hpp"
#include "storage/source_resolver.hpp"

namespace quendrix::cli {

// How the volume of a scan was chosen: a volume device is a logical drive, a disk or an image
// file a physical one (an image's device path is its own path).
recoverylog::ChosenMedia chosenMediaOf(CliContext& ctx, const storage::ResolvedSource& source,
                                       const fsrecovery::BasicSearchRequest& request,
                                       std::uint32_t partitionNumber);

// Writes the log of a Basic Search to path; the message goes to stderr. Returns the exit code.
int saveBasicLog(CliContext& ctx, const std::string& path, const recoverylog::ChosenMedia& chosen,
                 const fsrecovery::BasicSearchRequest& request,
                 const fsrecovery::BasicSearchOutcome& outcome,
                 const fsrecovery::RecoveredItemModel& model);

struct LoadedBasicLog {
  fsrecovery::BasicSearchRequest request;
  fsrecovery::BasicSearchOutcome outcome;
};

// Loads a Basic Search log into the model. The questions are answered by yes; without it a
// question is printed and the load ends with exit code 1. Prints why and sets ctx.exitCode
// when nothing was loaded.
std::optional<LoadedBasicLog> loadBasicLog(CliContext& ctx, const std::string& path, bool yes,
                                           fsrecovery::RecoveredItemModel& model);

}  // namespace quendrix::cli
