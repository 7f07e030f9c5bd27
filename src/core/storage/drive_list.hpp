#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <string_view>

#include "diagnostics/error_guard.hpp"
#include "search_mode.hpp"
#include "storage/disk_provider.hpp"
#include "storage/drive_tree.hpp"
#include "storage/partition_lister.hpp"
#include "storage/volume_provider.hpp"

namespace quendrix::storage {

// Why the drive tree is refreshed.
enum class RefreshReason {
  FirstFill = 0,            // a search window fills its tree, or the drive list is reloaded
  LogicalDrivesTicked = 2,  // the show-logical-drives box was ticked
};

// Builds the drive tree of a search window and publishes it. One change runs at a time, on
// whatever thread asks for it (a window, or the device monitor's thread on an arrival); every
// change publishes a new snapshot, which readers on any thread take whole.
class DriveList {
 public:
  DriveList(DiskProvider& disks, VolumeProvider& volumes, PartitionLister& partitions);

  void setMode(SearchMode mode);
  // Where faults of the listing steps are reported; a failed step is skipped and the listing
  // goes on. Without a reporter they are dropped.
  void setReporter(diagnostics::ErrorReporter* reporter);
  // Adds or removes the "Logical Drives" branch.
  void setShowLogicalDrives(bool show);

  // Returns the snapshot it published.
  DriveSnapshot refresh(RefreshReason reason);
  // Lists disks 0 to 24 under "Physical Drives", replacing what was there.
  void listPhysicalDisks();
  // Lists the mounted volumes under "Logical Drives", skipping the one whose root path equals
  // the filter ("ALL" skips none). Lists nothing while the listed flag is set.
  void listLogicalDrives(std::string_view filter = "ALL");
  void clearListedFlag() { listed_ = false; }
  bool listedFlag() const { return listed_.load(); }

  // Raised while the tree is being built.
  bool building() const { return building_.load(); }

  // The tree as last published.
  DriveSnapshot snapshot() const;

 private:
  void listPhysicalDisksLocked();
  void listLogicalDrivesLocked(std::string_view filter);
  DriveSnapshot publishLocked();
  bool step(const char* code, const char* operation, const std::function<void()>& work);

  DiskProvider& disks_;
  VolumeProvider& volumes_;
  PartitionLister& partitions_;
  std::atomic<bool> listed_{false};
  std::atomic<bool> building_{false};

  // Held by the change under way; guards everything below up to the published snapshot.
  std::mutex changeMutex_;
  diagnostics::ErrorReporter* reporter_ = nullptr;
  SearchMode mode_ = SearchMode::None;
  DriveTree working_;

  mutable std::mutex publishMutex_;
  DriveSnapshot published_;
};

}  // namespace quendrix::storage
