/*
 * Renders Deep Search results: deepJson builds one JSON object holding the scan, the chosen
 * volume's parameters, one entry per found file system and the listed folders and files.
 * foundFileSystemsText gives the same file systems as plain lines for the headline. Both number
 * the rows from 1 in the table's order.
 */
#include "deep_output.hpp"

#include <cstdio>

#include "json_text.hpp"

namespace quendrix::cli {

std::string deepJson(const deepsearch::DeepSearchRequest& request,
                     const deepsearch::DeepSearchOutcome& outcome,
                     const deepsearch::DeepScanTables& tables, bool stopped, bool fromLog,
                     const std::vector<PathRow>& folders, const std::vector<PathRow>& files) {
  const auto& p = outcome.params;
  const bool ntfs = request.wantedType == "NTFS";
  JsonText json;
  // What the log does not keep: null after a load, rather than a zero nobody counted.
  const auto counted = [&](auto value) { return fromLog ? std::nullopt : std::optional(value); };
  json.beginObject().key("scan").beginObject();
  json.field("device", request.devicePath)
      .field("first_sector", request.firstSector)
      .field("last_sector", request.lastSector)
      .field("wanted_type", request.wantedType)
      .field("from_log", fromLog)
      .field("sectors_scanned", counted(outcome.sectorsScanned))
      .field("unreadable_sectors", counted(outcome.unreadableSectors))
      .field("found", counted(outcome.foundCount))
      .field("stopped", stopped);
  if (ntfs) {
    // The table sizes are converted to uint64_t so that counted yields an optional of a fixed
    // integer type.
    json.field("index_buffers", counted(std::uint64_t{tables.indexBuffers.size()}))
        .field("files_found", outcome.filesFound)
        .field("volume_start", outcome.ntfsOrigin.start)
        .field("sectors_per_cluster", outcome.ntfsOrigin.spc)
        .field("volume_start_derived", counted(outcome.ntfsOrigin.derived));
  } else {
    json.field("boot_candidates", counted(std::uint64_t{tables.boots.size()}))
        .field("directory_candidates", counted(std::uint64_t{tables.dirs.size()}));
  }
  json.endObject();
  json.key("volume").beginObject();
  json.field("device", p.devicePath)
      .field("type", p.fileSystemType)
      .field("first_sector", p.firstSector)
      .field("last_sector", p.lastSector);
  writeVolumeLayout(json, p);
  json.endObject();
  json.key("found_file_systems").beginArray();
  std::size_t number = 0;
  for (const auto& fs : tables.found.rows()) {
    // listCells takes the 1-based row number; only cells 0 and 4 come from it, while the other
    // columns are written from the row's own fields.
    const auto cells = fs.listCells(++number);
    // The JSON keys are the list's column names taken by index, so they follow kListColumns'
    // order.
    const auto& names = deepsearch::FoundFileSystem::kListColumns;
    json.beginObject()
        .field(names[0], cells[0])
        .field(names[1], fs.type)
        .field(names[2], fs.startSector)
        .field(names[3], fs.endSector)
        .field(names[4], cells[4])
        .field(names[5], fs.spf)
        .field(names[6], fs.spc)
        .field(names[7], fs.rootSectors)
        .field(names[8], fs.rootStart)
        .field(names[9], fs.reserve)
        .field(names[10], fs.cluster0Start)
        .field(names[11], fs.firstFat)
        .field(names[12], fs.secondFat)
        .field(names[13], fs.totalSectors())
        .field(names[14], fs.type)
        .endObject();
  }
  json.endArray();
  writeFoldersAndFiles(json, ntfs, folders, files);
  json.endObject();
  return json.text();
}

std::string foundFileSystemsText(const deepsearch::FoundFileSystemTable& found) {
  std::string text;
  std::size_t number = 0;
  for (const auto& fs : found.rows()) {
    const auto cells = fs.listCells(++number);
    char line[256];
    // snprintf cuts a row longer than 255 characters to fit line rather than overrunning it; the
    // 64-bit fields are cast to match %llu.
    std::snprintf(line, sizeof line,
                  "  %zu  %-5s  start %llu  end %llu  %s  SPC %u  Cluster0Start %llu\n", number,
                  fs.type.c_str(), static_cast<unsigned long long>(fs.startSector),
                  static_cast<unsigned long long>(fs.endSector), cells[4].c_str(), fs.spc,
                  static_cast<unsigned long long>(fs.cluster0Start));
    text += line;
  }
  return text;
}

}  // namespace quendrix::cli
