/*
 * Applies the save's rules on the destination file system. It checks paths against the system's
 * limits, makes missing folders level by level, asks through SaveDecisions about existing files
 * and over-long paths, and remembers the for-all answers until startSave resets them.
 * openWithFallback is the way a file is opened: directly, then once more after its folder is made,
 * then in the long-path fallback folder with its name resolved again. A full destination or a
 * cancel sets the shared stop flag, which ends the whole save.
 */
#include "saving/destination_rules.hpp"

#include <cctype>

#include "fsrecovery/special_folders.hpp"
#include "saving/destination_path.hpp"

namespace quendrix::saving {
namespace {

// Only these two errors can be cured by making a folder or moving elsewhere; any other open error
// is final.
bool isFileMissingOrLong(DestinationError e) {
  return e == DestinationError::NotFound || e == DestinationError::NameTooLong;
}

// The first `count` characters of UTF-8 text, not splitting a character.
std::string firstCharacters(std::string_view text, std::size_t count) {
  std::size_t i = 0;
  std::size_t taken = 0;
  while (i < text.size() && taken < count) {
    ++i;
    while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
    ++taken;
  }
  return std::string(text.substr(0, i));
}

std::string upper(std::string text) {
  // The cast to unsigned char keeps bytes above 127 a valid argument for toupper.
  for (auto& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

DestinationRules::DestinationRules(DestinationFileSystem& fs, SaveDecisions& decisions,
                                   std::string destination, std::atomic<bool>& stopSaving)
    : fs_(fs),
      decisions_(decisions),
      destination_(withoutTrailingSlash(destination)),
      stop_(stopSaving) {}

bool DestinationRules::prepareDestination(DestinationFileSystem& fs,
                                          const std::string& destination) {
  const std::string dest = withoutTrailingSlash(destination);
  // Only an absolute path is accepted.
  if (dest.empty() || dest.front() != '/') return false;
  if (!fs.exists(dest)) {
    const auto made = fs.makeFolder(dest);
    if (made != DestinationError::None && made != DestinationError::AlreadyExists) return false;
  }
  // Making and removing a probe folder checks that the destination accepts new folders; a probe
  // that is already there passes too.
  const std::string probe = joinPath(dest, kProbeFolderName);
  const auto probed = fs.makeFolder(probe);
  if (probed != DestinationError::None && probed != DestinationError::AlreadyExists) return false;
  fs.removeFolder(probe);
  return true;
}

void DestinationRules::startSave() {
  // Every remembered answer is reset, so each save asks again.
  answer_ = ReplaceAnswer::OverwriteOnce;
  doForAll_ = false;
  ignoreAll_ = false;
  fallbackFolder_.clear();
  fullShown_ = false;
}

bool DestinationRules::tooLong(std::string_view path) const {
  const PathLimits limits = fs_.limits();
  if (path.size() > limits.maxPathBytes) return true;
  std::size_t start = 0;
  // Example: with limits 4095 and 255, "/a/" followed by a 300-byte name fails at that name. The
  // leading '/' gives an empty first name, which passes, and `<=` also checks the empty name after
  // a trailing '/'.
  while (start <= path.size()) {
    auto end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    if (end - start > limits.maxNameBytes) return true;
    start = end + 1;
  }
  return false;
}

std::string DestinationRules::miscellaneousFolder() const {
  return joinPath(destination_, fsrecovery::kMiscellaneousName);
}

std::optional<std::string> DestinationRules::makeFolder(const std::string& path) {
  return makeFolderLevels(path, true);
}

std::optional<std::string> DestinationRules::makeFolderLevels(const std::string& path,
                                                              bool longPathWay) {
  const auto longWay = [&]() -> std::optional<std::string> {
    if (!longPathWay) return std::nullopt;
    return longPathForFolder(path);
  };
  // An over-long path goes to the long-path way without asking the file system.
  if (tooLong(path)) return longWay();
  const auto made = fs_.makeFolder(path);
  if (made == DestinationError::None || made == DestinationError::AlreadyExists) return path;
  if (made == DestinationError::NameTooLong) return longWay();
  // Any other error still returns the path, and the open that follows meets the failure.
  if (made != DestinationError::NotFound) return path;
  // Level by level, from the top; levels that exist are passed over.
  for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
    const std::string level = slash == std::string::npos ? path : path.substr(0, slash);
    const auto e = fs_.makeFolder(level);
    if (e == DestinationError::NameTooLong) return longWay();
    if (slash == std::string::npos) break;
  }
  return path;
}

bool DestinationRules::longPathAnswer(const std::string& path) {
  // After a for-all answer the question is skipped, and fallbackFolder_ keeps the folder chosen
  // with it.
  if (!doForAll_) {
    const LongPathAnswer answer = decisions_.longPath(path);
    if (answer.choice == LongPathChoice::Ignore) {
      if (answer.forAll) doForAll_ = ignoreAll_ = true;
      return false;
    }
    // Browse with no folder, or any choice other than Browse, falls back to the miscellaneous
    // folder under the destination.
    if (answer.choice == LongPathChoice::BrowseOther && !answer.otherFolder.empty()) {
      fallbackFolder_ = withoutTrailingSlash(answer.otherFolder);
    } else {
      fallbackFolder_ = miscellaneousFolder();
    }
    if (answer.forAll) doForAll_ = true;
  }
  if (ignoreAll_) return false;
  if (fallbackFolder_.empty()) fallbackFolder_ = miscellaneousFolder();
  return true;
}

std::optional<std::string> DestinationRules::longPathForFolder(const std::string& path) {
  if (!longPathAnswer(path)) return std::nullopt;
  // Only the folder's last name is kept under the fallback; "/dest/a/b/deep" becomes
  // "<fallback>/deep".
  const std::string moved = joinPath(fallbackFolder_, lastName(path));
  if (!tooLong(moved)) {
    // false keeps the long-path way from asking again or calling itself.
    const auto made = makeFolderLevels(moved, false);
    if (made && fs_.exists(moved)) return moved;
  }
  // If the moved folder is still too long or could not be made, the miscellaneous folder is used
  // instead.
  const std::string misc = miscellaneousFolder();
  const auto made = makeFolderLevels(misc, false);
  if (made && fs_.exists(misc)) return misc;
  return std::nullopt;
}

std::string DestinationRules::automaticRename(const std::string& path) {
  const std::string folder = parentPath(path);
  const std::string name = lastName(path);
  const auto dot = name.rfind('.');
  const std::string base = dot == std::string::npos ? name : name.substr(0, dot);
  const std::string extension = dot == std::string::npos ? "" : name.substr(dot);
  // Example: "/d/photo.jpg" tries "/d/photo_qv_0.jpg", then _qv_1 and so on until a free name
  // turns up. ".cfg" has an empty base, so it gives "_qv_0.cfg".
  for (std::uint64_t n = 0;; ++n) {
    std::string candidate = joinPath(folder, base + "_qv_" + std::to_string(n) + extension);
    if (!fs_.exists(candidate)) return candidate;
  }
}

std::optional<std::string> DestinationRules::resolveTargetName(const std::string& path) {
  // A free path needs no question.
  if (!fs_.exists(path)) return path;
  switch (answer_) {
    case ReplaceAnswer::SkipAll:
      return std::nullopt;
    case ReplaceAnswer::RenameAll:
      return automaticRename(path);
    case ReplaceAnswer::OverwriteAll:
      return path;
    // The Once answers hold for one file only, so the user is asked again.
    default:
      break;
  }
  const std::string proposal = automaticRename(path);
  const ReplaceChoice choice = decisions_.replace(path, proposal);
  using Action = ReplaceChoice::Action;
  switch (choice.action) {
    case Action::Overwrite:
      answer_ = choice.forAll ? ReplaceAnswer::OverwriteAll : ReplaceAnswer::OverwriteOnce;
      return path;
    case Action::Rename:
      answer_ = choice.forAll ? ReplaceAnswer::RenameAll : ReplaceAnswer::RenameOnce;
      // An empty renamed path means the proposed automatic name is used.
      return choice.renamedPath.empty() ? proposal : choice.renamedPath;
    case Action::Skip:
      answer_ = choice.forAll ? ReplaceAnswer::SkipAll : ReplaceAnswer::SkipOnce;
      return std::nullopt;
    case Action::Cancel:
      // Cancel also skips every later collision and sets the stop flag for the whole save.
      answer_ = ReplaceAnswer::SkipAll;
      stop_.store(true);
      return std::nullopt;
  }
  return std::nullopt;
}

std::optional<std::string> DestinationRules::shortName(const std::string& folder,
                                                       const std::string& longName,
                                                       const std::string& shortEntryName) const {
  // A name is shortened only when folder plus name is too long.
  if (!tooLong(joinPath(folder, longName))) return std::nullopt;
  if (!shortEntryName.empty()) return shortEntryName;
  const auto dot = longName.rfind('.');
  const std::string extension = dot == std::string::npos ? "" : longName.substr(dot);
  // Example: "Holiday photos.jpeg" becomes "HOLIDA~(1).JPEG", since the extension is upper-cased
  // too.
  return upper(firstCharacters(longName, 6) + "~(1)" + extension);
}

void DestinationRules::destinationFull() {
  // The message is shown once per save, but the stop flag is set every time.
  if (!fullShown_) {
    fullShown_ = true;
    decisions_.destinationFull(kDestinationFullText);
  }
  stop_.store(true);
}

DestinationError DestinationRules::open(const std::string& path,
                                        std::unique_ptr<DestinationFile>& file) {
  // A path over the limits gets the error the system would give, so the fallback below handles
  // both cases the same way.
  if (tooLong(path)) return DestinationError::NameTooLong;
  return fs_.openForWrite(path, DestinationFileSystem::OpenMode::Truncate, file);
}

DestinationRules::Opened DestinationRules::openWithFallback(const std::string& path,
                                                            const std::string& displayName) {
  using Result = FileTarget::OpenResult;
  Opened out;
  out.path = path;
  // Maps the final open error to a result; NoSpace also marks the destination full.
  const auto finish = [&](DestinationError e) {
    if (e == DestinationError::None) {
      out.result = Result::Opened;
    } else if (e == DestinationError::NoSpace) {
      destinationFull();
      out.result = Result::StopSaving;
    } else {
      out.result = Result::Failed;
    }
    return std::move(out);
  };
  auto e = open(out.path, out.file);
  if (!isFileMissingOrLong(e)) return finish(e);

  // Once: make the folder and try again.
  const auto folder = makeFolder(parentPath(out.path));
  if (!folder) {
    out.result = Result::Skip;
    return out;
  }
  out.path = joinPath(*folder, lastName(out.path));
  e = open(out.path, out.file);
  if (!isFileMissingOrLong(e)) return finish(e);

  // Then the long-path way, once; a second failure there counts the file as failed.
  if (!longPathAnswer(out.path)) {
    out.result = Result::Skip;
    return out;
  }
  // The file moves under the fallback folder inside its parent folder's last name, and takes its
  // display name in place of the name in its path.
  const std::string movedFolder = joinPath(fallbackFolder_, lastName(parentPath(out.path)));
  const auto made = makeFolderLevels(movedFolder, false);
  // If the folder could not be made, the open below fails and the file counts as failed.
  const std::string target = joinPath(made.value_or(movedFolder), displayName);
  // The new place may already hold a file, so the replace rules apply again.
  const auto resolved = resolveTargetName(target);
  if (!resolved) {
    out.result = Result::Skip;
    return out;
  }
  out.path = *resolved;
  return finish(open(out.path, out.file));
}

}  // namespace quendrix::saving
