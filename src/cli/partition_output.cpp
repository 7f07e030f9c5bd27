/*
 * Renders partition listings in two ways. printPartitionTable writes an aligned text table, and
 * writePartitionJson and writeDiskJson add objects to a JsonText in a fixed field order.
 * readVolumeLabels opens each partition as a volume and reads its file-system label, giving one
 * string per partition, so callers can index labels by partition position.
 */
#include "partition_output.hpp"

#include <cstdio>
#include <ostream>

#include "fsrecovery/volume_label.hpp"
#include "storage/size_text.hpp"
#include "storage/volume.hpp"

namespace quendrix::cli {

void printPartitionTable(std::ostream& out, const std::vector<storage::PartitionRecord>& parts,
                         const std::vector<std::string>& volumeLabels) {
  // A label list of any other length, including the default empty one, drops the column; with no
  // partitions the empty default still matches, so the header then shows the column.
  const bool withLabels = volumeLabels.size() == parts.size();
  char line[300];
  std::snprintf(line, sizeof line, "%-3s %-6s %12s %12s %10s  %-24s%s\n", "#", "Type", "Start",
                "End", "Size", "Label", withLabels ? "  Volume label" : "");
  // Columns padded for the label column end without trailing blanks.
  const auto trimmed = [](std::string text) {
    while (text.size() > 1 && text[text.size() - 2] == ' ') text.erase(text.size() - 2, 1);
    return text;
  };
  // trimmed deletes blanks just before the final newline, so a padded header ending "Label   \n"
  // becomes "Label\n".
  out << "(Start and End are sector numbers; End is one past the last sector)\n" << trimmed(line);
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const auto& p = parts[i];
    std::snprintf(line, sizeof line, "%-3u %-6s %12llu %12llu %10s  %-24s%s%s\n", p.number,
                  p.typeName.c_str(), static_cast<unsigned long long>(p.start),
                  static_cast<unsigned long long>(p.end),
                  storage::trimmedSizeText(storage::sectorToByte(p.sectorCount())).c_str(),
                  p.label.c_str(), withLabels ? "  " : "",
                  withLabels ? volumeLabels[i].c_str() : "");
    out << trimmed(line);
  }
}

std::vector<std::string> readVolumeLabels(storage::RawDeviceOpener& opener,
                                          const std::string& diskPath,
                                          const std::vector<storage::PartitionRecord>& parts) {
  std::vector<std::string> labels;
  for (const auto& p : parts) {
    // A partition whose volume cannot be opened gets an empty label, so the labels stay one-to-one
    // with parts.
    auto volume = storage::Volume::open(opener, diskPath, p.start, p.sectorCount());
    labels.push_back(volume ? fsrecovery::readVolumeLabel(*volume, p.typeName) : std::string());
  }
  return labels;
}

void writePartitionJson(JsonText& json, const storage::PartitionRecord& p,
                        const std::string* volumeLabel) {
  json.beginObject()
      .field("number", p.number)
      .field("index", p.index)
      .field("type", p.typeName)
      .field("start", p.start)
      .field("end", p.end)
      .field("sectors", p.sectorCount())
      .field("bytes", storage::sectorToByte(p.sectorCount()))
      .field("size", storage::sizeText(storage::sectorToByte(p.sectorCount())))
      .field("label", p.label);
  // With no label pointer the volumeLabel key is left out entirely rather than written as null.
  if (volumeLabel != nullptr) json.field("volumeLabel", *volumeLabel);
  json.field("origin", storage::originName(p.origin)).endObject();
}

void writeDiskJson(JsonText& json, const storage::DiskSource& disk) {
  // Geometry is a nested object under the "geometry" key; both byte figures are sectorToByte of
  // totalSectors.
  json.beginObject()
      .field("path", disk.devicePath)
      .field("number", disk.diskNumber)
      .field("name", disk.diskName())
      .field("totalSectors", disk.totalSectors)
      .field("bytes", storage::sectorToByte(disk.totalSectors))
      .field("size", storage::sizeText(storage::sectorToByte(disk.totalSectors)))
      .key("geometry")
      .beginObject()
      .field("cylinders", disk.geometry.cylinders)
      .field("heads", disk.geometry.heads)
      .field("sectorsPerTrack", disk.geometry.sectorsPerTrack)
      .field("bytesPerSector", disk.geometry.bytesPerSector)
      .endObject()
      .endObject();
}

}  // namespace quendrix::cli
