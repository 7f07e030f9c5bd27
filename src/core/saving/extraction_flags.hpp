#pragma once

#include <optional>

#include "saving/extraction.hpp"
#include "saving/file_target.hpp"

namespace quendrix::saving {

// The result the flags call for before a file is opened: Stopped when the save stops, Skipped
// (the skip flag cleared) when this file is to be left out, nullopt to go on.
inline std::optional<ExtractResult> flaggedResult(const ExtractionControl& control) {
  if (control.stopSaving != nullptr && control.stopSaving->load()) return ExtractResult::Stopped;
  if (control.skip != nullptr && control.skip->exchange(false)) return ExtractResult::Skipped;
  return std::nullopt;
}

// The result of a target that did not open.
inline ExtractResult notOpened(FileTarget::OpenResult result) {
  switch (result) {
    case FileTarget::OpenResult::Skip:
      return ExtractResult::Skipped;
    case FileTarget::OpenResult::StopSaving:
      return ExtractResult::Stopped;
    case FileTarget::OpenResult::Failed:
    case FileTarget::OpenResult::Opened:
      break;
  }
  return ExtractResult::WriteFailed;
}

}  // namespace quendrix::saving
