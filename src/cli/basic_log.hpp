#pragma once

#include <optional>
#include <string>

#include "cli_context.hpp"
#include "fsrecovery/basic_search.hpp"
#include "fsrecovery/recovered_item_model.hpp"
#include "recoverylog/basic_search_log.hpp"
#include "recoverylog/log_loader.hpp"
#include "recoverylog/recovery_log.hpp"
#include "storage/source_resolver.hpp"

namespace quendrix::cli {

// How the volume of a scan was chosen: a volume device is a logical drive, a disk or an image
// file a physical one (an image's device path is its own path).
recoverylog::ChosenMedia chosenMediaOf(CliContext& ctx, const storage::ResolvedSource& source,
                                       const fsrecovery::BasicSearchRequest& request,
                                       std::uint32_t partitionNumber);

// Writes a log to path; the message goes to stderr. Returns the exit code. An image file's
// path is kept in full, so that it is found again from whatever folder the log is loaded.
int writeRecoveryLog(CliContext& ctx, const std::string& path, recoverylog::LogHeader header,
                     const fsrecovery::RecoveredItemModel& model);

// Reads a log into the model for a search of `mode`. Returns the outcome when it loaded, or
// when it belongs to the other mode (SwitchMode: a Deep log read by basic goes on in Deep
// mode, as a Yes would); otherwise prints why, sets ctx.exitCode and returns nullopt.
std::optional<recoverylog::LoadOutcome> readRecoveryLog(CliContext& ctx, const std::string& path,
                                                        bool yes, recoverylog::LogMode mode,
                                                        fsrecovery::RecoveredItemModel& model);

// Writes the log of a Basic Search to path; the message goes to stderr. Returns the exit code.
int saveBasicLog(CliContext& ctx, const std::string& path, const recoverylog::ChosenMedia& chosen,
                 const fsrecovery::BasicSearchRequest& request,
                 const fsrecovery::BasicSearchOutcome& outcome,
                 const fsrecovery::RecoveredItemModel& model);

struct LoadedBasicLog {
  fsrecovery::BasicSearchRequest request;
  fsrecovery::BasicSearchOutcome outcome;
  bool deletedFilesKept = false;  // the log kept which NTFS files were deleted
};

// Loads a Basic Search log into the model. The questions are answered by yes; without it a
// question is printed and the load ends with exit code 1. Prints why and sets ctx.exitCode
// when nothing was loaded. A Deep Search log sets `deepLog` and loads nothing: it is loaded
// again in Deep mode.
std::optional<LoadedBasicLog> loadBasicLog(CliContext& ctx, const std::string& path, bool yes,
                                           fsrecovery::RecoveredItemModel& model, bool& deepLog);

}  // namespace quendrix::cli
