/*
 * Lays out Basic Search results for the terminal and for --json. folderPath and findFolder map
 * tree items to and from the slash-joined paths the command prints and takes, searching
 * itemsInOrder's pre-order list. printRows formats file rows as fixed columns. basicJson and its
 * two helpers write the volume parameters, counts and the folder and file arrays into one JSON
 * object.
 */
#include "basic_output.hpp"

#include <charconv>
#include <cstdio>
#include <ostream>

#include "saving/name_sanitiser.hpp"

namespace quendrix::cli {

std::string folderPath(const fsrecovery::ResultsTree& tree, fsrecovery::ItemId item) {
  std::string path;
  for (const auto& text : tree.pathTexts(item)) {
    if (!path.empty()) path += '/';
    // Each component is sanitised, so a path given back to findFolder must use the sanitised
    // names, not the raw ones.
    path += saving::sanitizeName(text);
  }
  return path;
}

fsrecovery::ItemId findFolder(const fsrecovery::ResultsTree& tree, const std::string& path) {
  std::string wanted = path;
  while (wanted.size() > 1 && wanted.back() == '/') wanted.pop_back();
  // Every item's path is rebuilt and compared. If two folders sanitise to the same path, the one
  // first in pre-order is returned.
  for (auto item : itemsInOrder(tree)) {
    if (folderPath(tree, item) == wanted) return item;
  }
  return fsrecovery::kNoItem;
}

std::vector<fsrecovery::ItemId> itemsInOrder(const fsrecovery::ResultsTree& tree) {
  std::vector<fsrecovery::ItemId> items;
  // Walking from kNoItem starts at the top-level items; always answering Descend visits every
  // item, and the depth argument is unused.
  tree.walk(fsrecovery::kNoItem, [&](fsrecovery::ItemId item, int) {
    items.push_back(item);
    return fsrecovery::WalkStep::Descend;
  });
  return items;
}

namespace {

// The text, then spaces up to `width` characters ("%-*s").
void appendPadded(std::string& out, std::string_view text, std::size_t width) {
  out += text;
  // Longer text is not cut, so it pushes the later columns to the right.
  if (text.size() < width) out.append(width - text.size(), ' ');
}

// Spaces, then the text, filling `width` characters ("%*s").
void appendRight(std::string& out, std::string_view text, std::size_t width) {
  if (text.size() < width) out.append(width - text.size(), ' ');
  out += text;
}

}  // namespace

void printRows(std::ostream& out, const std::vector<fsrecovery::FileListRow>& rows) {
  // Put together by hand and written at once: --all prints a line for every file of the volume.
  std::string text;
  for (const auto& row : rows) {
    text += row.name;
    text += "  ";
    appendPadded(text, row.type, 26);
    char size[24];
    // to_chars writes the digits without a terminator; their count comes from the returned end
    // pointer.
    const auto digits = std::to_chars(size, size + sizeof size, row.size).ptr - size;
    text += ' ';
    // Size is right-aligned in 12 characters: 1234 becomes eight spaces then "1234".
    appendRight(text, {size, static_cast<std::size_t>(digits)}, 12);
    text += "  ";
    appendPadded(text, row.date, 11);
    text += "  ";
    text += row.time;
    if (row.deleted) text += "  [deleted]";
    text += '\n';
  }
  out << text;
}

std::string basicJson(const fsrecovery::BasicSearchOutcome& outcome, bool stopped, bool fromLog,
                      const std::vector<PathRow>& folders, const std::vector<PathRow>& files) {
  const auto& p = outcome.params;
  JsonText json;
  // A count the log does not keep: null after a load, rather than a zero nobody counted.
  const auto counted = [&](auto value) { return fromLog ? std::nullopt : std::optional(value); };
  json.beginObject().key("volume").beginObject();
  json.field("device", p.devicePath)
      .field("type", p.fileSystemType)
      .field("first_sector", p.firstSector)
      .field("last_sector", p.lastSector)
      .field("size", p.sizeInBytes)
      .field("from_log", fromLog)
      .field("calculated", counted(outcome.calculated));
  // The FAT layout fields are written for every file system type, NTFS included.
  writeVolumeLayout(json, p);
  json.field("directories_found", counted(outcome.directoriesFound))
      .field("unreadable_sectors", counted(outcome.unreadableSectors))
      .field("stopped", stopped);
  if (p.fileSystemType == "NTFS") {
    // Only NTFS volumes get the MFT fields. files_found is not passed through counted, so it stays
    // a number even after a log load.
    json.field("mft_start", p.mftStart)
        .field("mft_mirror_start", p.mftMirrorStart)
        .field("mft_record_sectors", p.mftRecordSize)
        .field("index_record_sectors", p.indexRecordSize)
        .field("mft_fragments", counted(outcome.mftFragments))
        .field("files_found", outcome.filesFound);
  }
  json.endObject();
  // The ntfs flag chooses which per-file location fields writeFoldersAndFiles writes.
  writeFoldersAndFiles(json, p.fileSystemType == "NTFS", folders, files);
  json.endObject();
  return json.text();
}

void writeVolumeLayout(JsonText& json, const fsrecovery::VolumeParams& p) {
  json.field("sectors_per_cluster", p.spc)
      .field("sectors_per_fat", p.spf)
      .field("reserved_sectors", p.reserveSectors)
      .field("root_start", p.rootStart)
      .field("root_sectors", p.rootSectors)
      .field("cluster0_start", p.cluster0Start)
      .field("first_fat", p.firstFat)
      .field("second_fat", p.secondFat);
}

void writeFoldersAndFiles(JsonText& json, bool ntfs, const std::vector<PathRow>& folders,
                          const std::vector<PathRow>& files) {
  // Folder objects carry the folder's own path and its self and parent clusters.
  json.key("folders").beginArray();
  for (const auto& f : folders) {
    json.beginObject()
        .field("path", f.folder)
        .field("self", f.row.selfCluster)
        .field("parent", f.row.parentCluster)
        .field("deleted", f.row.deleted)
        .field("date", f.row.date)
        .field("time", f.row.time)
        .endObject();
  }
  json.endArray().key("files").beginArray();
  // A file's path joins its folder's path and its sanitised name, while "name" keeps the raw text.
  for (const auto& f : files) {
    json.beginObject()
        .field("path", f.folder + "/" + saving::sanitizeName(f.row.name))
        .field("name", f.row.name)
        .field("size", f.row.size)
        .field("deleted", f.row.deleted);
    // NTFS files are found by their MFT record, FAT files by their first cluster.
    if (ntfs) {
      // A row without a record number is written with record 0. The row's selfCluster is written
      // as the record's sector.
      json.field("record", f.row.record.value_or(0)).field("record_sector", f.row.selfCluster);
    } else {
      json.field("first_cluster", f.row.selfCluster);
    }
    json.field("date", f.row.date)
        .field("time", f.row.time)
        .field("type", f.row.type)
        .field("sfn", f.row.sfn)
        .endObject();
  }
  json.endArray();
}

}  // namespace quendrix::cli
