/*
 * Runs one Basic Search over the opener's "image" at the given first sector and count, then opens
 * the same range as a volume and builds the listing that fits the type. It collects every item of
 * the resulting tree and reads each one's children once, so that file() can later look up rows by
 * folder path and name. The members are declared before the search uses them, and the listing is
 * declared last, so it is destroyed before the model and volume it refers to.
 */
#pragma once

#include <algorithm>
#include <cctype>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "fsrecovery/basic_search.hpp"
#include "fsrecovery/fat_listing.hpp"
#include "fsrecovery/ntfs_listing.hpp"
#include "storage/volume.hpp"
#include "support/fixed_clock.hpp"
#include "support/reporters.hpp"

namespace quendrix::test {

// One Basic Search over an opener's "image" (FAT16, FAT32 or NTFS), every folder read once,
// and its listing: what the saving walk and "Open" start from.
struct BasicScan {
  fsrecovery::RecoveredItemModel model;
  fsrecovery::DirNameCounter dirNames;
  FixedClock clock{{2026, 12, 5, 10, 20, 44}};
  // Any fault reported during the scan or the listing fails the test.
  FailingReporter reporter;
  fsrecovery::BasicSearchOutcome outcome;
  std::unique_ptr<storage::Volume> volume;
  std::unique_ptr<fsrecovery::FolderListing> listing;

  BasicScan(storage::RawDeviceOpener& opener, std::uint64_t first, std::uint64_t count,
            const std::string& type) {
    fsrecovery::BasicSearch search(opener, model, dirNames, clock, reporter);
    NullProgressSink progress;
    outcome = search.run({"image", first, count, type}, progress, {});
    volume = storage::Volume::open(opener, "image", first, count);
    // Only the exact string "NTFS" takes the NTFS listing; every other type goes to the FAT
    // listing, which reads the volume with the parameters the search found.
    if (type == "NTFS") {
      listing = std::make_unique<fsrecovery::NtfsListing>(model, clock);
    } else {
      listing = std::make_unique<fsrecovery::FatListing>(*volume, outcome.params, model, clock);
    }
    // Items are gathered first and read afterwards, so the walk finishes before any folder is
    // read; an item that appears only after a read is not itself read.
    std::vector<fsrecovery::ItemId> items;
    model.tree().walk(fsrecovery::kNoItem, [&](fsrecovery::ItemId item, int) {
      items.push_back(item);
      // Descending at every item makes the walk visit the whole tree.
      return fsrecovery::WalkStep::Descend;
    });
    for (auto item : items) listing->readChildren(item);
  }

  static std::string lower(std::string s) {
    // Casting to unsigned char keeps std::tolower defined for bytes above 127.
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
  }

  // The file row of a folder ("Root/dir1") by name, letter case ignored.
  std::optional<fsrecovery::FileListRow> file(const std::string& folder, const std::string& name) {
    const auto item = model.tree().findByPath(folder);
    // An unknown folder path yields nullopt rather than an empty search.
    if (item == fsrecovery::kNoItem) return std::nullopt;
    for (const auto& row : listing->populate(item)) {
      // Folder rows are skipped, so a folder sharing the name never answers; the first matching
      // file row wins.
      if (fsrecovery::rowKind(row) != fsrecovery::RowKind::Folder && lower(row.name) == lower(name))
        return row;
    }
    return std::nullopt;
  }
};

}  // namespace quendrix::test
