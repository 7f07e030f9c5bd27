#pragma once

#include <iosfwd>
#include <stop_token>
#include <string>
#include <vector>

#include "fsrecovery/basic_search.hpp"
#include "fsrecovery/fat_listing.hpp"
#include "fsrecovery/recovered_item_model.hpp"
#include "json_text.hpp"

namespace quendrix::cli {

// A folder's path as the command prints and takes it: the tree texts from "Root" down, each
// made a safe path component, joined with "/" ("Root/dir1/dir2").
std::string folderPath(const fsrecovery::ResultsTree& tree, fsrecovery::ItemId item);
// The item whose path is `path`; kNoItem when none.
fsrecovery::ItemId findFolder(const fsrecovery::ResultsTree& tree, const std::string& path);

// Every item of the tree in pre-order (parents before their children).
std::vector<fsrecovery::ItemId> itemsInOrder(const fsrecovery::ResultsTree& tree);

// One row per line: Name, Type, Size, Date, Time.
void printRows(std::ostream& out, const std::vector<fsrecovery::FileListRow>& rows);

// A listed row and the path of the folder that lists it.
struct PathRow {
  std::string folder;
  fsrecovery::FileListRow row;
};

// The --json document: the volume, every folder (rows of folders, the path naming the folder
// itself), and the files of the folders listed. After a log load (fromLog) the counts the log
// does not keep are null.
std::string basicJson(const fsrecovery::BasicSearchOutcome& outcome, bool stopped, bool fromLog,
                      const std::vector<PathRow>& folders, const std::vector<PathRow>& files);

// The cluster layout of a volume's parameters, as fields of the open JSON object.
void writeVolumeLayout(JsonText& json, const fsrecovery::VolumeParams& p);

// The "folders" and "files" arrays of the --json documents, into an open object.
void writeFoldersAndFiles(JsonText& json, bool ntfs, const std::vector<PathRow>& folders,
                          const std::vector<PathRow>& files);

}  // namespace quendrix::cli
