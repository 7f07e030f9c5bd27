/*
 * Renders the drive tree in two forms: nested JSON objects and indented text. In JSON each item
 * has its optional disk record, its optional partition entry and an array of its children. The
 * text walk carries the device path of the nearest disk record down to the partitions beneath it.
 * A PartitionLabeler can then open each partition on that disk and append its label.
 */
#include "drive_tree_output.hpp"

#include <string>

#include "decimal_option.hpp"
#include "storage/sector.hpp"

namespace quendrix::cli {
namespace {

// A count the record keeps as decimal text, as a JSON number; null when it holds none.
void numberField(JsonText& json, std::string_view name, const std::string& text) {
  json.key(name);
  // When parseDecimal gives no value the key is still written, with null. So these eight keys are
  // present in every record object whatever the text holds.
  if (const auto number = parseDecimal(text)) {
    json.value(*number);
  } else {
    json.null();
  }
}

void writeRecord(JsonText& json, const storage::DiskRecord& r) {
  json.field("label", r.label)
      .field("kind", r.kind)
      .field("modeName", r.modeName)
      .field("fileSystem", r.fileSystem)
      .field("driveLetter", r.driveLetter)
      .field("volumeLabel", r.volumeLabel)
      .field("sizeText", r.sizeText)
      .field("freeText", r.freeText)
      .field("serialText", r.serialText)
      .field("currentSizeMib", r.currentSizeMib)
      .field("reservedWord", r.reservedWord)
      .field("totalBytes", r.totalBytes)
      .field("diskNumber", r.diskNumber)
      .field("dynamicFlag", r.dynamicFlag)
      .field("endSector", r.endSector)
      .field("startSector", r.startSector)
      .field("diskName", r.diskName)
      .field("model", r.model)
      .field("summary", r.summary)
      .field("modelCopy", r.modelCopy)
      .field("media", r.media)
      .field("bus", r.bus)
      .field("capacity", r.capacity)
      .field("firmwareRevision", r.firmwareRevision)
      .field("vendor", r.vendor)
      .field("serialNumber", r.serialNumber)
      .field("systemName", r.systemName)
      .field("devicePath", r.devicePath)
      .field("sizeMib", r.sizeMib);
  numberField(json, "startText", r.startText);
  numberField(json, "sectorsText", r.sectorsText);
  numberField(json, "numberText", r.numberText);
  numberField(json, "cylinders", r.cylinders);
  numberField(json, "heads", r.heads);
  numberField(json, "totalSectors", r.totalSectors);
  numberField(json, "bytesPerSector", r.bytesPerSector);
  numberField(json, "sectorsPerTrack", r.sectorsPerTrack);
  // The disk's size in bytes, beside its size text ("capacity").
  if (const auto sectors = parseDecimal(r.totalSectors)) {
    json.field("capacityBytes", storage::sectorToByte(*sectors));
  }
}

}  // namespace

void writeDriveTreeJson(JsonText& json, const storage::DriveTreeItem& item) {
  json.beginObject().field("text", item.text);
  // The record and the partition are each written only when present. The children array is always
  // written, and it is empty for a leaf.
  if (item.record) {
    json.key("record").beginObject();
    writeRecord(json, *item.record);
    json.endObject();
  }
  if (item.partition) {
    const auto& p = *item.partition;
    json.key("partition")
        .beginObject()
        .field("label", p.label)
        .field("typeName", p.typeName)
        .field("number", p.number)
        .field("startSector", p.startSector)
        .field("endSector", p.endSector)
        .endObject();
  }
  json.key("children").beginArray();
  for (const auto& child : item.children) writeDriveTreeJson(json, child);
  json.endArray().endObject();
}

void printDriveTree(std::ostream& out, const storage::DriveTreeItem& item, int depth,
                    const PartitionLabeler& labeler, const std::string& diskPath) {
  // Two blanks per level: depth 2 indents the line by four spaces.
  out << std::string(static_cast<std::size_t>(depth) * 2, ' ') << item.text;
  std::string childDiskPath = diskPath;
  // Where a disk or volume is read, as the other commands take it.
  if (item.record && !item.partition && !item.record->devicePath.empty()) {
    childDiskPath = item.record->devicePath;
    // The device path is appended only when the item's text does not already contain it.
    if (item.text.find(item.record->devicePath) == std::string::npos) {
      out << "  (" << item.record->devicePath << ')';
    }
  }
  // A partition is labelled only when a labeler was given and some disk above it supplied a path.
  // With the default arguments nothing is labelled.
  if (item.partition && labeler && !diskPath.empty()) {
    if (const auto label = labeler(diskPath, *item.partition); !label.empty()) {
      out << "  \"" << label << '"';
    }
  }
  out << '\n';
  for (const auto& child : item.children) {
    printDriveTree(out, child, depth + 1, labeler, childDiskPath);
  }
}

}  // namespace quendrix::cli
