/*
 * Builds the drive tree in a private working copy under changeMutex_ and publishes an immutable
 * shared copy of it under publishMutex_. Each public change takes changeMutex_, raises building_
 * while it runs, edits working_ and then calls publishLocked. Readers only take the shared
 * pointer, so a snapshot they hold never changes afterwards. Every platform call runs inside step,
 * so a fault is reported, that piece is skipped and the listing goes on. The listed_ flag stops
 * logical drives from being listed again until clearListedFlag is called.
 */
#include "storage/drive_list.hpp"

#include <algorithm>
#include <memory>

#include "storage/disk_details.hpp"
#include "storage/volume_details.hpp"

namespace quendrix::storage {
namespace {

// Raises a flag for the lifetime of a scope.
class FlagRaised {
 public:
  // The flag is raised on construction and lowered on destruction, so building() goes false even
  // when the scope is left by an exception.
  explicit FlagRaised(std::atomic<bool>& flag) : flag_(flag) { flag_ = true; }
  ~FlagRaised() { flag_ = false; }
  FlagRaised(const FlagRaised&) = delete;
  FlagRaised& operator=(const FlagRaised&) = delete;

 private:
  std::atomic<bool>& flag_;
};

// It stands in for a missing reporter, so step always has a reporter to pass to guardStep.
class DroppingReporter final : public diagnostics::ErrorReporter {
 public:
  void report(const diagnostics::ErrorIdentity&, const std::string&) override {}
};

constexpr const char* kListDisks = "List info of all connected disk";
constexpr const char* kFetching = "Fetching drive details...";
constexpr const char* kPartitions = "Scanning for drive partition...";

// The step that inserts a disk item into the tree of each search window.
const char* insertStepCode(SearchMode mode) {
  switch (mode) {
    case SearchMode::Basic:
      return "1E_E";
    case SearchMode::Deep:
      return "1E_F";
    case SearchMode::Video:
      return "1E_H";
    case SearchMode::Signature:
      return "1E_I";
    default:
      return "1E_G";
  }
}

}  // namespace

// Callers take guardStep's result as whether the work went through, and use it to skip dependent
// steps. The step is tagged with "LD" and the label of the current mode.
bool DriveList::step(const char* code, const char* operation, const std::function<void()>& work) {
  DroppingReporter dropping;
  diagnostics::ErrorReporter& reporter = reporter_ != nullptr ? *reporter_ : dropping;
  return diagnostics::guardStep(
      reporter, {code, "LD", diagnostics::recoveryModeLabel(mode_), operation}, work);
}

DriveList::DriveList(DiskProvider& disks, VolumeProvider& volumes, PartitionLister& partitions)
    : disks_(disks),
      volumes_(volumes),
      partitions_(partitions),
      published_(std::make_shared<const DriveTree>()) {}

void DriveList::setMode(SearchMode mode) {
  std::lock_guard change(changeMutex_);
  mode_ = mode;
}

void DriveList::setReporter(diagnostics::ErrorReporter* reporter) {
  std::lock_guard change(changeMutex_);
  reporter_ = reporter;
}

// It publishes only when the branch is actually added or removed; asking for the state it already
// has returns without a new snapshot.
void DriveList::setShowLogicalDrives(bool show) {
  std::lock_guard change(changeMutex_);
  auto& items = working_.root.children;
  const bool shown = working_.logicalDrives() != nullptr;
  if (show && !shown) {
    items.push_back(DriveTreeItem{std::string(kLogicalDrives), {}, {}, {}});
  } else if (!show && shown) {
    items.erase(std::remove_if(items.begin(), items.end(),
                               [](const DriveTreeItem& i) { return i.text == kLogicalDrives; }),
                items.end());
  } else {
    return;
  }
  publishLocked();
}

DriveSnapshot DriveList::snapshot() const {
  std::lock_guard publish(publishMutex_);
  return published_;
}

// The tree is copied before publishMutex_ is taken, so readers wait only for the pointer swap, not
// for the copy. Callers hold changeMutex_.
DriveSnapshot DriveList::publishLocked() {
  auto next = std::make_shared<const DriveTree>(working_);
  std::lock_guard publish(publishMutex_);
  published_ = next;
  return next;
}

DriveSnapshot DriveList::refresh(RefreshReason reason) {
  std::lock_guard change(changeMutex_);
  FlagRaised raised(building_);
  step("1D", kFetching, [&] {
    // Only a first fill clears the volume list and lists the physical disks again. Other reasons
    // refresh just the logical drives, which are skipped while listed_ is set.
    if (reason == RefreshReason::FirstFill) {
      working_.volumeList.clear();
      listPhysicalDisksLocked();
    }
    if (working_.logicalDrives() != nullptr) listLogicalDrivesLocked("ALL");
  });
  return publishLocked();
}

void DriveList::listPhysicalDisks() {
  std::lock_guard change(changeMutex_);
  FlagRaised raised(building_);
  listPhysicalDisksLocked();
  publishLocked();
}

void DriveList::listLogicalDrives(std::string_view filter) {
  std::lock_guard change(changeMutex_);
  FlagRaised raised(building_);
  listLogicalDrivesLocked(filter);
  publishLocked();
}

void DriveList::listPhysicalDisksLocked() {
  working_.deviceList.clear();
  working_.computerName = disks_.computerName();
  auto& branch = working_.physicalDrives();
  branch.children.clear();
  std::vector<DiskFacts> found;
  step("1E_A", kListDisks, [&] { found = disks_.disks(); });
  for (const DiskFacts& facts : found) {
    // A disk that cannot be queried for its geometry is not listed.
    if (facts.number >= kListedDiskNumbers || !facts.geometry) continue;
    DriveTreeItem item;
    if (!step("1E_D", kListDisks,
              [&] { item.record = makeDiskRecord(facts, mode_, working_.computerName); })) {
      continue;
    }
    // The record is filled by the step above only when that step succeeded, so this dereference
    // follows the continue.
    item.text = item.record->label;
    // A fault while reading the partitions keeps the disk with those listed so far.
    step("1H", kPartitions, [&] {
      partitions_.listPartitions(*item.record, [&item](PartitionTreeEntry part) {
        std::string label = part.label;
        item.children.push_back(DriveTreeItem{std::move(label), {}, std::move(part), {}});
      });
    });
    // The record is copied before the item is moved into the branch, so the device line below can
    // still be built from it.
    const DiskRecord record = *item.record;
    if (step(insertStepCode(mode_), kListDisks,
             [&] { branch.children.push_back(std::move(item)); })) {
      // A disk gets a device list line only if it was actually inserted into the tree.
      step("1E_J", kListDisks, [&] { working_.deviceList.push_back(deviceListLine(record)); });
    }
  }
  // The disk items are sorted by label text, while the device list keeps the order in which disks
  // were inserted. Stable sorting keeps equal labels in that order too.
  std::stable_sort(branch.children.begin(), branch.children.end(),
                   [](const DriveTreeItem& a, const DriveTreeItem& b) { return a.text < b.text; });
}

void DriveList::listLogicalDrivesLocked(std::string_view filter) {
  DriveTreeItem* branch = working_.logicalDrives();
  // It does nothing without a "Logical Drives" branch, or once the drives have been listed. The
  // volume list is cleared only when a new listing follows.
  if (branch == nullptr || listed_) return;
  branch->children.clear();
  working_.volumeList.clear();
  for (const VolumeFacts& facts : volumes_.volumes()) {
    // A volume is skipped only when its root path equals the filter exactly, so "ALL" skips none
    // unless a root path is literally "ALL".
    if (facts.rootPath == filter) continue;
    DriveTreeItem item;
    item.record = makeVolumeRecord(facts, mode_);
    item.text = item.record->label;
    working_.volumeList.push_back(volumeListLine(*item.record));
    branch->children.push_back(std::move(item));
  }
  listed_ = true;
}

}  // namespace quendrix::storage
