#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "fsrecovery/recovered_item_model.hpp"
#include "recoverylog/log_file_target.hpp"
#include "recoverylog/recovery_log.hpp"

namespace quendrix::recoverylog {

// Where the window stands when the user asks to save or load a log.
enum class ScanState { NotScanned, Scanning, Finished };

// The message that refuses saving a log now, or nullopt when it may be saved.
std::optional<std::string_view> saveLogRefusal(ScanState state);
// The message that refuses loading a log now, or nullopt when it may be loaded.
std::optional<std::string_view> loadLogRefusal(ScanState state);

struct SaveLogOutcome {
  bool saved = false;
  std::string message;  // the success text, or why nothing was saved
};

// Writes the log of the model's results through the target and commits it.
SaveLogOutcome saveRecoveryLog(const LogHeader& header, const fsrecovery::RecoveredItemModel& model,
                               ScanState state, LogFileTarget& target);

}  // namespace quendrix::recoverylog
