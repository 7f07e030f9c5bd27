/*
 * Decides from the scan state whether a log may be saved or loaded, and saves by encoding the
 * whole log first and then handing it to the target in chunks of one mebibyte. The target is
 * committed only after every chunk is written, so any failure returns before commit with the
 * target's error text.
 */
#include "recoverylog/log_saving.hpp"

#include <algorithm>

#include "recoverylog/log_encoder.hpp"
#include "recoverylog/log_messages.hpp"

namespace quendrix::recoverylog {

// Saving is allowed only once a scan has finished.
std::optional<std::string_view> saveLogRefusal(ScanState state) {
  switch (state) {
    case ScanState::NotScanned:
      return kSaveBeforeScanText;
    case ScanState::Scanning:
      return kSaveWhileScanningText;
    case ScanState::Finished:
      break;
  }
  return std::nullopt;
}

// Loading is allowed only before any scan has run.
std::optional<std::string_view> loadLogRefusal(ScanState state) {
  switch (state) {
    case ScanState::Scanning:
      return kLoadWhileScanningText;
    case ScanState::Finished:
      return kLoadAfterScanText;
    case ScanState::NotScanned:
      break;
  }
  return std::nullopt;
}

SaveLogOutcome saveRecoveryLog(const LogHeader& header, const fsrecovery::RecoveredItemModel& model,
                               ScanState state, LogFileTarget& target) {
  if (const auto refusal = saveLogRefusal(state)) return {false, std::string(*refusal)};
  const std::string bytes = encodeRecoveryLog(header, model);
  const auto* data = reinterpret_cast<const std::byte*>(bytes.data());
  constexpr std::size_t kChunk = std::size_t{1} << 20;
  // A log of 2.5 MiB goes as chunks of 1, 1 and 0.5 MiB; an empty log writes nothing and is still
  // committed.
  for (std::size_t at = 0; at < bytes.size(); at += kChunk) {
    const std::size_t n = std::min(kChunk, bytes.size() - at);
    if (!target.write({data + at, n}))
      return {false, "The log could not be written: " + target.error()};
  }
  if (!target.commit()) return {false, "The log could not be written: " + target.error()};
  return {true, std::string(kSavedText)};
}

}  // namespace quendrix::recoverylog
