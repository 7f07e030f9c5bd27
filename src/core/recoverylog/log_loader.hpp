#pragma once

#include <cstddef>
#include <span>
#include <stop_token>
#include <string>

#include "fsrecovery/recovered_item_model.hpp"
#include "progress_sink.hpp"
#include "recoverylog/load_decisions.hpp"
#include "recoverylog/media_check.hpp"
#include "recoverylog/recovery_log.hpp"

namespace quendrix::recoverylog {

struct LoadOutcome {
  enum class Result {
    Loaded,        // the tree and tables hold the log's results
    Corrupted,     // wrong magic, a read past the end or bytes that make no sense
    SwitchMode,    // the log belongs to the other search mode and the user said Yes
    Declined,      // the user said No to a question
    MediaMissing,  // the saved media are attached nowhere
    Stopped,       // the stop token ended the load
  };
  Result result = Result::Corrupted;
  std::string message;  // the text to show for every result but Loaded, SwitchMode and Declined
  LogHeader header;     // as far as it was read; the media's place as found now
  // NTFS: the log kept which files' records were not in use, and the entry table has them.
  // Logs without them leave every file unmarked; readNtfsDeletedMarks reads them again.
  bool deletedFilesKept = false;
};

// Loads a recovery log into the model for a search of the given mode, in the order the log is
// written: the magic before anything else, then the mode and the media, then the volume and
// both parameter copies, the outline (added without the self-reference check and without name
// numbering, under the last item of the level above), and for NTFS the file-entry table with
// the deleted marks that may follow it.
// Whatever does not load leaves the model cleared.
LoadOutcome loadRecoveryLog(std::span<const std::byte> bytes, LogMode searchMode,
                            LoadDecisions& decisions, MediaCheck& media,
                            fsrecovery::RecoveredItemModel& model, ProgressSink& progress,
                            std::stop_token stop = {});

}  // namespace quendrix::recoverylog
