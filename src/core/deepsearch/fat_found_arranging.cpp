/*
 * Turns the file systems found by the deep search into folders of the recovered item model.
 * Missing FAT copies are located, and root directories are read into model.rootDir() so that
 * directory clusters can be named from them. The candidates are then walked one owner at a time,
 * each file system's folders arranged before the next, and the first file system is made current
 * again at the end.
 */
#include "deepsearch/fat_found_arranging.hpp"

#include "deepsearch/fat_copy_locator.hpp"
#include "fsrecovery/fat_directory_reader.hpp"
#include "fsrecovery/fat_geometry.hpp"
#include "fsrecovery/folder_arranging.hpp"
#include "fsrecovery/miscellaneous_folder.hpp"

namespace quendrix::deepsearch {

namespace {

bool makeFound(FatDeepContext& ctx, FoundFileSystem& fs) {
  // A first FAT of 0 means none is known yet, which triggers the search before makeCurrent.
  if (fs.firstFat == 0) locateFatCopies(ctx.volume, fs);
  return makeCurrent(fs, ctx.rangeLast, ctx.working);
}

// The root entry naming a folder: of several with its cluster (a folder renamed in place
// leaves its old, deleted entry), the last live one, else the last.
std::optional<fsrecovery::RootDirRow> takeRootEntry(fsrecovery::RootDirTable& table,
                                                    std::uint32_t self) {
  std::optional<fsrecovery::RootDirRow> chosen;
  while (auto row = table.takeBySelf(self)) {
    // A live row replaces any earlier choice, a deleted one only a deleted choice; every row with
    // that cluster is taken out of the table either way.
    if (!chosen || !row->deleted || chosen->deleted) chosen = std::move(row);
  }
  return chosen;
}

}  // namespace

bool acceptLoneBootSector(FatDeepContext& ctx, const BootCandidateTable& boots,
                          FoundFileSystemTable& found, std::stop_token stop) {
  if (boots.empty()) return false;
  FoundFileSystem fs = FoundFileSystem::fromBoot(boots.rows().front());
  if (!makeFound(ctx, fs)) return false;
  fsrecovery::EntryParseOptions options;
  options.fat32 = fsrecovery::isFat32(ctx.working);
  options.mode = fsrecovery::EntryMode::List;
  options.volumeBytes = ctx.working.sizeInBytes;
  int names = 0;
  fsrecovery::readDirectory(
      ctx.volume, fsrecovery::rootDirectorySectors(ctx.volume, ctx.working, stop), options, stop,
      [&](const fsrecovery::ParsedEntry&, storage::SectorNumber, unsigned) { return ++names < 2; });
  if (names < 2) return false;
  found.append(std::move(fs));
  return true;
}

void locateMissingFatCopies(FatDeepContext& ctx, FoundFileSystemTable& found) {
  for (auto& fs : found.rows()) {
    if (fs.firstFat == 0) locateFatCopies(ctx.volume, fs);
  }
}

void readFoundRootDirectories(FatDeepContext& ctx, const FoundFileSystemTable& found,
                              fsrecovery::RecoveredItemModel& model, std::stop_token stop) {
  for (const auto& fs : found.rows()) {
    if (stop.stop_requested()) break;
    if (!makeCurrent(fs, ctx.rangeLast, ctx.working)) continue;
    if (ctx.working.firstFat == 0 && fsrecovery::isFat32(ctx.working)) continue;
    fsrecovery::readRootFolders(ctx.volume, ctx.working, model.rootDir(), stop);
  }
}

void arrangeFoundFileSystems(FatDeepContext& ctx, DirCandidateTable& dirs,
                             FoundFileSystemTable& found, fsrecovery::RecoveredItemModel& model,
                             fsrecovery::DirNameCounter& dirNames,
                             const fsrecovery::LocalDateTime& scanStart, ProgressSink& progress) {
  progress.status(kArrangingText);
  // Sorting makes each owner's rows one ascending run for the shared cursor next; with a single
  // file system the rows stay in scan order, kNoFileSystem rows skipped.
  if (found.size() > 1) dirs.sortOnOwner();
  // Numbers DIR names across all file systems and advances for named rows too, so a DIR number
  // shows the row's position.
  std::uint64_t running = 1;
  std::size_t next = 0;
  auto& rows = dirs.rows();
  for (std::size_t j = 0; j < found.size(); ++j) {
    const auto number = static_cast<std::uint32_t>(j + 1);
    model.pending().clear();
    // The miscellaneous folder row goes only into the first file system's pending list.
    if (j == 0) model.pending().append(fsrecovery::miscellaneousPendingRow(scanStart));
    for (; next < rows.size(); ++next) {
      DirCandidate& d = rows[next];
      if (d.owner == DirCandidate::kNoFileSystem) continue;
      // The first row of another owner ends this file system's run; next keeps its place for the
      // next one.
      if (d.owner != number) break;
      std::string name = dirs.nameOf(d);
      bool deleted = false;
      if (name.empty()) {
        if (auto entry = takeRootEntry(model.rootDir(), d.self)) {
          name = std::move(entry->name);
          deleted = entry->deleted;
        }
      }
      if (name.empty()) name = "DIR" + std::to_string(running);
      ++running;
      // Rows whose parent is 0 become folders at once; the others wait in the pending list for
      // arrangeFolders.
      if (d.parent == 0) {
        fsrecovery::FolderToAdd folder;
        folder.name = std::move(name);
        folder.self = d.self;
        folder.date = d.date;
        folder.time = d.time;
        folder.parent = 0;
        folder.deleted = deleted;
        folder.cluster0Sector = d.cluster0Start;
        model.addFolder(folder);
      } else {
        fsrecovery::PendingFolderRow row;
        row.name = std::move(name);
        row.sector = d.sector;
        row.self = d.self;
        row.parent = d.parent;
        row.date = d.date;
        row.time = d.time;
        row.size = 0;
        row.attr = 16;
        row.deleted = deleted;
        row.cluster0Start = d.cluster0Start;
        model.pending().append(std::move(row));
      }
    }
    // Prepares this file system through makeFound, locating FAT copies if needed, before its
    // folders are arranged.
    makeFound(ctx, found.rows()[j]);
    fsrecovery::arrangeFolders(model, dirNames, progress, 0, /*keepClusterIndex=*/true);
  }
  if (!found.empty()) makeCurrent(found.rows().front(), ctx.rangeLast, ctx.working);
  model.pending().clear();
  model.clusterIndex().clear();
}

}  // namespace quendrix::deepsearch
