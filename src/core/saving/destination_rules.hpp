#pragma once

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "saving/destination_file_system.hpp"
#include "saving/file_target.hpp"
#include "saving/save_decisions.hpp"

namespace quendrix::saving {

inline constexpr std::string_view kProbeFolderName = "qvsave";
inline constexpr std::string_view kInvalidDestinationText =
    "Invalid destination path. Please provide a valid location path to save the recovered data.";
inline constexpr std::string_view kDestinationFullText =
    "Unable to continue saving recovered data.\n\nEither Destination Drive is inaccessible or "
    "there "
    "is no free space available in drive to save recovered data.";

// Where every recovered folder and file of one save lands: folder creation with its
// intermediate levels, paths too long for the destination (the fallback folder, the
// do-for-all and ignore-all marks), the short-name rule, name conflicts (ReplaceAnswer and
// the automatic rename) and a full destination, which sets the stop flag.
class DestinationRules {
 public:
  DestinationRules(DestinationFileSystem& fs, SaveDecisions& decisions, std::string destination,
                   std::atomic<bool>& stopSaving);

  // The destination is usable: it is created when missing (its parent must exist), and a
  // probe folder "qvsave" can be made in it and is removed again.
  static bool prepareDestination(DestinationFileSystem& fs, const std::string& destination);

  const std::string& destination() const { return destination_; }
  DestinationFileSystem& fileSystem() { return fs_; }
  SaveDecisions& decisions() { return decisions_; }
  std::atomic<bool>& stopFlag() { return stop_; }

  // A new save: no replace answer, no long-path marks, no fallback folder.
  void startSave();

  // Makes the folder, with the levels above it that are missing. Returns where it is: the
  // path itself, or the folder it was made at instead because the path was too long; nullopt
  // when it is to be left out with what it holds. A folder that cannot be made for another
  // reason returns its path too: the files written into it fail one by one.
  std::optional<std::string> makeFolder(const std::string& path);

  // The path to write for a target: itself when free, else as the replace answer says (the
  // automatic rename, the same path to overwrite); nullopt when the file is not to be written.
  std::optional<std::string> resolveTargetName(const std::string& path);

  // The name to write instead of `longName` in `folder` when the whole path is too long: the
  // 8.3 name when there is one, else the first six characters of the long name, "~(1)" and its
  // extension, in upper case. nullopt while the path fits.
  std::optional<std::string> shortName(const std::string& folder, const std::string& longName,
                                       const std::string& shortEntryName) const;

  // The first free "base_qv_N.ext" beside `path`, N counting from 0.
  std::string automaticRename(const std::string& path);

  struct Opened {
    FileTarget::OpenResult result = FileTarget::OpenResult::Failed;
    std::unique_ptr<DestinationFile> file;
    std::string path;  // where the file was opened
  };
  // Opens a resolved target, making its folder when it is missing and taking the long-path
  // way when the path is too long; a full destination stops the save.
  Opened openWithFallback(const std::string& path, const std::string& displayName);

  // Shows the full-disk message once and sets the stop flag.
  void destinationFull();
  // Whether this save met a full or unreachable destination.
  bool destinationFilled() const { return fullShown_; }

  // Whether the path or one of its names is longer than the destination takes.
  bool tooLong(std::string_view path) const;

 private:
  std::optional<std::string> makeFolderLevels(const std::string& path, bool longPathWay);
  std::optional<std::string> longPathForFolder(const std::string& path);
  // Asks about a long path unless the do-for-all mark says the answer; false: ignore it.
  bool longPathAnswer(const std::string& path);
  std::string miscellaneousFolder() const;
  DestinationError open(const std::string& path, std::unique_ptr<DestinationFile>& file);

  DestinationFileSystem& fs_;
  SaveDecisions& decisions_;
  std::string destination_;
  std::atomic<bool>& stop_;
  ReplaceAnswer answer_ = ReplaceAnswer::OverwriteOnce;
  bool doForAll_ = false;
  bool ignoreAll_ = false;
  std::string fallbackFolder_;
  bool fullShown_ = false;
};

}  // namespace quendrix::saving
