/*
 * Writes one recovered file to the destination through DestinationRules and records how it ended
 * in outcome_. open resolves the name, then opens the file through the rules' fallback and adopts
 * the path actually used. write and close report failures through failWith, where only NoSpace
 * marks the destination full and stops the save. createEmpty makes a zero-length file without
 * replacing one that is there, and the destructor closes a file that is still open.
 */
#include "saving/destination_file_target.hpp"

#include "saving/destination_path.hpp"

namespace quendrix::saving {

DestinationFileTarget::DestinationFileTarget(DestinationRules& rules, std::string path,
                                             std::string displayName,
                                             std::optional<std::int64_t> modified)
    : rules_(rules),
      path_(std::move(path)),
      displayName_(std::move(displayName)),
      modified_(modified) {}

DestinationFileTarget::~DestinationFileTarget() {
  // Closing here still reports a late failure and sets the date.
  if (file_) close();
}

void DestinationFileTarget::failWith(DestinationError e) {
  // destinationFull shows its message once per save and sets the stop flag.
  if (e == DestinationError::NoSpace) {
    rules_.destinationFull();
    outcome_ = Outcome::Full;
  } else {
    outcome_ = Outcome::Failed;
  }
}

FileTarget::OpenResult DestinationFileTarget::open() {
  // nullopt means the replace choice was skip or cancel, or a skip-all answer applied.
  const auto resolved = rules_.resolveTargetName(path_);
  if (!resolved) {
    outcome_ = Outcome::Skipped;
    return OpenResult::Skip;
  }
  auto opened = rules_.openWithFallback(*resolved, displayName_);
  // The rules may have moved or renamed the file; the writes, the date and path() all use this
  // path.
  path_ = opened.path;
  switch (opened.result) {
    case OpenResult::Opened:
      file_ = std::move(opened.file);
      outcome_ = Outcome::Written;
      break;
    case OpenResult::Skip:
      outcome_ = Outcome::Skipped;
      break;
    case OpenResult::Failed:
      outcome_ = Outcome::Failed;
      break;
    case OpenResult::StopSaving:
      outcome_ = Outcome::Full;
      break;
  }
  return opened.result;
}

bool DestinationFileTarget::write(std::span<const std::byte> bytes) {
  // Writes after a failure or a skip are refused, so the copier sees false and stops.
  if (!file_ || outcome_ != Outcome::Written) return false;
  const auto e = file_->write(bytes);
  if (e != DestinationError::None) {
    failWith(e);
    return false;
  }
  written_ += bytes.size();
  return true;
}

void DestinationFileTarget::close() {
  if (!file_) return;
  const auto e = file_->close();
  // The handle is dropped even on failure, so a second close does nothing.
  file_.reset();
  if (e != DestinationError::None) {
    // A close failure counts only for a file that had not already failed.
    if (outcome_ == Outcome::Written) failWith(e);
    return;
  }
  // The date is set only for a file that was written and closed without error.
  if (outcome_ == Outcome::Written && modified_) {
    rules_.fileSystem().setModifiedTime(path_, *modified_);
  }
}

void DestinationFileTarget::createEmpty() {
  auto& fs = rules_.fileSystem();
  using Mode = DestinationFileSystem::OpenMode;
  // Exclusive leaves an existing file alone; a path over the limits fails before any call is made.
  auto e = rules_.tooLong(path_) ? DestinationError::NameTooLong
                                 : fs.openForWrite(path_, Mode::Exclusive, file_);
  // A missing folder is made once, possibly by the long-path way, and the open is tried again in
  // the folder that comes back.
  if (e == DestinationError::NotFound) {
    if (const auto folder = rules_.makeFolder(parentPath(path_))) {
      path_ = joinPath(*folder, lastName(path_));
      e = rules_.tooLong(path_) ? DestinationError::NameTooLong
                                : fs.openForWrite(path_, Mode::Exclusive, file_);
    }
  }
  if (e == DestinationError::AlreadyExists) {
    // An entry without data never replaces a file that is there.
    outcome_ = Outcome::Skipped;
    return;
  }
  // Any other error, NameTooLong included, counts as failed; NoSpace also stops the save.
  if (e != DestinationError::None) {
    failWith(e);
    return;
  }
  outcome_ = Outcome::Written;
  // Closed at once, so the empty file gets its date.
  close();
}

}  // namespace quendrix::saving
