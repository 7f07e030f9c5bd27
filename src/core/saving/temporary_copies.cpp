/*
 * Names, registers and removes the temporary copies that "Open" writes, and writes one copy
 * through the extractor. temporaryCopyName builds the file name and TemporaryCopies::nextPath
 * turns it into a free, registered path in the temporary folder under its mutex.
 * writeTemporaryCopy takes such a path, runs a one-file save into it through DestinationRules and
 * a DestinationFileTarget, and removes the result unless it was fully written. The registry
 * deletes every registered path when it is destroyed, unless keepAll was called first.
 */
#include "saving/temporary_copies.hpp"

#include "saving/destination_file_target.hpp"
#include "saving/destination_path.hpp"
#include "saving/destination_rules.hpp"
#include "saving/name_sanitiser.hpp"

namespace quendrix::saving {

// Only the extension survives from the original name. For example, (3, "photo.JPG") gives
// "QVXC3.JPG" and (3, "notes") gives "QVXC3."; the extension is sanitised and limited to 64.
std::string temporaryCopyName(unsigned number, std::string_view fileName) {
  std::string name = std::string(kTemporaryCopyPrefix) + std::to_string(number) + ".";
  const auto dot = fileName.rfind('.');
  // A name ending in '.' has nothing after the dot, so it is treated as having no extension.
  if (dot != std::string_view::npos && dot + 1 < fileName.size()) {
    name += sanitizeName(fileName.substr(dot + 1), 64);
  }
  return name;
}

// The folder is stored without a trailing slash, so joinPath adds exactly one separator.
TemporaryCopies::TemporaryCopies(DestinationFileSystem& fs, std::string folder)
    : fs_(fs), folder_(withoutTrailingSlash(folder)) {}

TemporaryCopies::~TemporaryCopies() {
  if (!keep_) deleteAll();
}

// next_ goes up even for a number that is skipped, so a number is never tried twice in a run. The
// loop ends at the first name that does not exist yet, and only that path is registered.
std::string TemporaryCopies::nextPath(std::string_view fileName) {
  const std::lock_guard lock(mutex_);
  for (;;) {
    std::string path = joinPath(folder_, temporaryCopyName(next_++, fileName));
    if (fs_.exists(path)) continue;
    paths_.push_back(path);
    return path;
  }
}

void TemporaryCopies::deleteAll() {
  const std::lock_guard lock(mutex_);
  // Every registered path is removed, whether or not a copy was ever written to it, and the list
  // is then emptied so a second call removes nothing.
  for (const auto& path : paths_) fs_.removeFile(path);
  paths_.clear();
}

void TemporaryCopies::keepAll() {
  const std::lock_guard lock(mutex_);
  keep_ = true;
}

// Returns a copy taken under the lock, so the caller never reads the vector while nextPath appends
// to it.
std::vector<std::string> TemporaryCopies::paths() const {
  const std::lock_guard lock(mutex_);
  return paths_;
}

std::optional<std::string> writeTemporaryCopy(const fsrecovery::FileListRow& row,
                                              FileExtractor& extractor, TemporaryCopies& copies,
                                              DestinationFileSystem& fs, SaveDecisions& decisions,
                                              std::atomic<bool>& stop) {
  const std::string path = copies.nextPath(row.name);
  // The rules are scoped to the copy's own folder, so the save that follows goes through the same
  // destination checks as a normal save.
  DestinationRules rules(fs, decisions, parentPath(path), stop);
  rules.startSave();
  // This local skip flag is handed to the extractor, but nothing here ever raises it.
  std::atomic<bool> skip{false};
  DestinationFileTarget target(rules, path, lastName(path));
  ExtractionControl control;
  control.stopSaving = &stop;
  control.skip = &skip;
  const ExtractResult result = extractor.extract(row, target, control);
  target.close();
  // A copy counts only when the target wrote it and the extraction ended Complete, Short or Empty;
  // any other result removes whatever reached the disk.
  const bool written = target.outcome() == DestinationFileTarget::Outcome::Written &&
                       (result == ExtractResult::Complete || result == ExtractResult::Short ||
                        result == ExtractResult::Empty);
  if (!written) {
    fs.removeFile(target.path());
    return std::nullopt;
  }
  return target.path();
}

}  // namespace quendrix::saving
