#pragma once

#include <atomic>
#include <optional>
#include <string>

#include "fsrecovery/results_tree.hpp"
#include "saving/file_system_switch.hpp"
#include "saving/folder_files.hpp"
#include "saving/save_scope.hpp"

namespace quendrix::saving {

// What the walk over a selection meets, in order. Counting and saving are two visitors of the
// one walk, so the count is what the save goes through.
class SelectionVisitor {
 public:
  virtual ~SelectionVisitor() = default;
  // A partially checked folder: it counts, but only its checked descendants are saved.
  virtual void passFolder(fsrecovery::ItemId item) = 0;
  // A folder saved with its files: returns the path its contents go to, nullopt to leave it
  // out with everything below it.
  virtual std::optional<std::string> enterFolder(fsrecovery::ItemId item,
                                                 const std::string& path) = 0;
  // A file of a saved folder (or a selected list row) that goes into `folderPath`.
  virtual void file(FolderFile& file, const std::string& folderPath) = 0;
};

// Walks what a save covers from the destination folder down. Tree scope: every checked or
// partially checked item below "Root", depth first in sibling order; a checked folder brings
// its own files; the root directory's files once when "Root" itself is checked. List scope:
// the selected rows; a folder row brings its files and all its subfolders. Folder names pass
// the name sanitiser, so no path leaves the destination. The stop flag ends the walk at the
// next folder or file.
class SelectionWalk {
 public:
  SelectionWalk(const fsrecovery::ResultsTree& tree, FolderFileSource& files,
                FileSystemSwitch& switcher, const std::atomic<bool>& stop);

  void walk(SaveScope scope, const ListSelection& list, const std::string& destination,
            SelectionVisitor& visitor);

 private:
  void walkTree(const std::string& destination, SelectionVisitor& visitor);
  void walkList(const ListSelection& list, const std::string& destination,
                SelectionVisitor& visitor);
  // A folder with its files and every subfolder (list scope).
  void wholeFolder(fsrecovery::ItemId item, const std::string& path, SelectionVisitor& visitor);
  void filesOf(const fsrecovery::FolderNode* folder, const std::string& path,
               SelectionVisitor& visitor);

  const fsrecovery::ResultsTree& tree_;
  FolderFileSource& files_;
  FileSystemSwitch& switcher_;
  const std::atomic<bool>& stop_;
};

}  // namespace quendrix::saving
