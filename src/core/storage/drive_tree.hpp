#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "storage/disk_record.hpp"
#include "storage/partition_lister.hpp"

namespace quendrix::storage {

// One item of a drive tree: a plain text, and the record of a disk or volume, or the entry of
// a partition, behind it.
struct DriveTreeItem {
  std::string text;
  std::optional<DiskRecord> record;
  std::optional<PartitionTreeEntry> partition;
  std::vector<DriveTreeItem> children;
};

inline constexpr std::string_view kMyComputer = "My Computer";
inline constexpr std::string_view kPhysicalDrives = "Physical Drives";
inline constexpr std::string_view kLogicalDrives = "Logical Drives";

// A drive tree with the device list and the volume list built with it: "My Computer", under it
// "Physical Drives" (disks, each with its partitions) and, when shown, "Logical Drives"
// (mounted volumes).
struct DriveTree {
  DriveTree();

  DriveTreeItem root;
  // "model||size||total sectors||number" per listed disk, in listing order.
  std::vector<std::string> deviceList;
  // "path|total sectors" per listed volume.
  std::vector<std::string> volumeList;
  std::string computerName;

  const DriveTreeItem& physicalDrives() const { return root.children.front(); }
  DriveTreeItem& physicalDrives() { return root.children.front(); }
  const DriveTreeItem* logicalDrives() const;
  DriveTreeItem* logicalDrives();
  // The record of disk number n, when it is listed.
  const DiskRecord* disk(std::uint32_t number) const;
  // Whether "Logical Drives" (when shown) or "Physical Drives" holds items.
  bool holdsDrives() const;
};

// A published drive tree. It never changes once published, so any thread may read it whole
// while the next one is being built; a reload publishes a new one.
using DriveSnapshot = std::shared_ptr<const DriveTree>;

}  // namespace quendrix::storage
