#pragma once

#include <functional>

#include "fsrecovery/folder_node.hpp"

namespace quendrix::saving {

// Where a search holds the folders of several file systems in one tree (Deep Search), the
// file system of a folder is made current before its directory is read. Basic Search has one
// file system and switches nothing.
class FileSystemSwitch {
 public:
  virtual ~FileSystemSwitch() = default;
  // Loads the file system the folder belongs to, unless it is current already. A folder of no
  // particular file system (a default node, as for "Root") loads the first.
  virtual void makeCurrent(const fsrecovery::FolderNode& /*folder*/) {}
  // Runs `each` once per file system of the results, each made current in turn, the first
  // made current again afterwards. One file system: runs it once.
  virtual void forEachFileSystem(const std::function<void()>& each) { each(); }
};

}  // namespace quendrix::saving
