#include "partition_output.hpp"

#include <cstdio>
#include <ostream>

#include "storage/size_text.hpp"

namespace quendrix::cli {

void printPartitionTable(std::ostream& out, const std::vector<storage::PartitionRecord>& parts) {
  char line[200];
  std::snprintf(line, sizeof line, "%-3s %-6s %12s %12s %10s  %s\n", "#", "Type", "Start", "End",
                "Size", "Label");
  out << "(Start and End are sector numbers; End is one past the last sector)\n" << line;
  for (const auto& p : parts) {
    std::snprintf(
        line, sizeof line, "%-3u %-6s %12llu %12llu %10s  %s\n", p.number, p.typeName.c_str(),
        static_cast<unsigned long long>(p.start), static_cast<unsigned long long>(p.end),
        storage::trimmedSizeText(storage::sectorToByte(p.sectorCount())).c_str(), p.label.c_str());
    out << line;
  }
}

void writePartitionJson(JsonText& json, const storage::PartitionRecord& p) {
  json.beginObject()
      .field("number", p.number)
      .field("index", p.index)
      .field("type", p.typeName)
      .field("start", p.start)
      .field("end", p.end)
      .field("sectors", p.sectorCount())
      .field("bytes", storage::sectorToByte(p.sectorCount()))
      .field("size", storage::sizeText(storage::sectorToByte(p.sectorCount())))
      .field("label", p.label)
      .field("origin", storage::originName(p.origin))
      .endObject();
}

void writeDiskJson(JsonText& json, const storage::DiskSource& disk) {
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
