#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quendrix::saving {

// The answer the replace window leaves for the next conflict of the same save.
enum class ReplaceAnswer {
  OverwriteOnce = 0,
  SkipOnce = 1,
  OverwriteAll = 2,
  SkipAll = 3,
  RenameOnce = 4,
  RenameAll = 5,
};

// What the user chose when a target file exists already.
struct ReplaceChoice {
  enum class Action { Overwrite, Rename, Skip, Cancel };
  Action action = Action::Skip;
  bool forAll = false;      // "Apply the answer to all the files"
  std::string renamedPath;  // Rename: the path to write, as edited (the proposal by default)
};

enum class LongPathChoice { Ignore = 0, MoveToMiscellaneous = 1, BrowseOther = 2 };

// What the user chose when a target path is too long for the destination.
struct LongPathAnswer {
  LongPathChoice choice = LongPathChoice::Ignore;
  bool forAll = false;      // "Do this for all next conflicts."
  std::string otherFolder;  // BrowseOther: the folder chosen
};

// The questions a save asks and the progress it shows: the count window, the saving window,
// the replace and long-path windows, the full-disk message and the same-device warning. The
// core calls them from the saving thread; the command line answers from its options, the
// desktop application with its windows.
class SaveDecisions {
 public:
  virtual ~SaveDecisions() = default;

  // A file of the same name is at `existingPath`; `proposedPath` is the automatic rename.
  virtual ReplaceChoice replace(const std::string& existingPath,
                                const std::string& proposedPath) = 0;
  // `path` is too long for the destination.
  virtual LongPathAnswer longPath(const std::string& path) = 0;
  // The destination filled up or became unreachable; the save stops after this.
  virtual void destinationFull(std::string_view message) = 0;
  // The destination lies on the device being recovered; true goes on all the same.
  virtual bool confirmSameDevice(const std::string& destination) = 0;

  // The count window: the running totals.
  virtual void counting(std::uint64_t /*files*/, std::uint64_t /*folders*/) {}
  // The count is final: "( Total selected recovered data to be saved : %llu Files, %llu
  // Folders )".
  virtual void counted(std::uint64_t /*files*/, std::uint64_t /*folders*/) {}
  // The saving window: a file begins, bytes of it are written, a folder is made.
  virtual void fileStarted(std::string_view /*name*/, std::string_view /*path*/,
                           std::uint64_t /*size*/) {}
  virtual void fileBytes(std::uint64_t /*written*/, std::uint64_t /*size*/) {}
  virtual void folderMade(std::string_view /*name*/, std::string_view /*path*/) {}
  // An NTFS index entry was not saved because its target exists already.
  virtual void invalidEntry(std::string_view /*path*/) {}
};

}  // namespace quendrix::saving
