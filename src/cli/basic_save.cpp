/*
 * Carries out --save and --open for a finished Basic or Deep Search. addSaveOptions binds the
 * options. runBasicSave turns them into a file source, a file-system switch and an extractor. It
 * then either writes one temporary copy, or turns the selection into checked tree folders plus a
 * row list, counts it and walks it through RecoveredDataSaver under DestinationRules. CliDecisions
 * answers the saver's questions from the options instead of asking, and turns its per-file
 * callbacks into progress on the display. Interrupts reach the work through a shared stop flag.
 */
#include "basic_save.hpp"

#include <CLI/CLI.hpp>

#include <atomic>
#include <filesystem>
#include <ostream>

#include "basic_output.hpp"
#include "fsrecovery/special_folders.hpp"
#include "progress_display.hpp"
#include "saving/destination_rules.hpp"
#include "saving/file_system_switch.hpp"
#include "saving/folder_files.hpp"
#include "saving/make_file_extractor.hpp"
#include "saving/recovered_data_saver.hpp"
#include "saving/temporary_copies.hpp"
#include "saving_platform.hpp"

namespace quendrix::cli {
namespace {

// The answers of the saving windows, taken from the options; progress goes to the display.
class CliDecisions final : public saving::SaveDecisions {
 public:
  CliDecisions(const SaveOptions& options, ProgressDisplay& display, std::ostream& err)
      : options_(options), display_(display), err_(err) {}

  // The answer is marked forAll. Any value other than overwrite and skip, the default rename among
  // them, renames.
  saving::ReplaceChoice replace(const std::string&, const std::string&) override {
    using Action = saving::ReplaceChoice::Action;
    saving::ReplaceChoice choice;
    choice.forAll = true;
    if (options_.onConflict == "overwrite") {
      choice.action = Action::Overwrite;
    } else if (options_.onConflict == "skip") {
      choice.action = Action::Skip;
    } else {
      choice.action = Action::Rename;
    }
    return choice;
  }
  saving::LongPathAnswer longPath(const std::string&) override {
    saving::LongPathAnswer answer;
    answer.forAll = true;
    // Any value other than ignore, the default misc included, moves the entry under the
    // miscellaneous folder.
    answer.choice = options_.longPaths == "ignore" ? saving::LongPathChoice::Ignore
                                                   : saving::LongPathChoice::MoveToMiscellaneous;
    return answer;
  }
  void destinationFull(std::string_view message) override {
    // The progress display is finished before the message is printed, so the message is not
    // written into the progress line.
    display_.finish();
    err_ << message << '\n';
  }
  // Same-device saving is allowed only with --allow-same-device; runBasicSave also asks this
  // itself before the save starts.
  bool confirmSameDevice(const std::string&) override { return options_.allowSameDevice; }

  void fileStarted(std::string_view, std::string_view, std::uint64_t) override {
    // The written value from fileBytes counts the current file so far; at the next file its last
    // value is folded into bytesBefore_. Example: file A ends at 100 bytes, file B then reports
    // 40, and the display shows 140.
    bytesBefore_ += lastWritten_;
    lastWritten_ = 0;
    ++files_;
    display_.progress(bytesBefore_, totalBytes_, files_);
  }
  void fileBytes(std::uint64_t written, std::uint64_t) override {
    lastWritten_ = written;
    display_.progress(bytesBefore_ + written, totalBytes_, files_);
  }
  void invalidEntry(std::string_view path) override { invalid_.emplace_back(path); }

  // Set from the counted totals before the walk, so progress has a total to measure against.
  void setTotalBytes(std::uint64_t bytes) { totalBytes_ = bytes; }
  const std::vector<std::string>& invalid() const { return invalid_; }

 private:
  const SaveOptions& options_;
  ProgressDisplay& display_;
  std::ostream& err_;
  std::uint64_t totalBytes_ = 0;
  std::uint64_t bytesBefore_ = 0;
  std::uint64_t lastWritten_ = 0;
  std::uint64_t files_ = 0;
  std::vector<std::string> invalid_;
};

// The file row at a path such as "Root/dir1/photo.jpg"; nullopt when there is none.
std::optional<fsrecovery::FileListRow> findFile(ScannedVolume& scanned, const std::string& path,
                                                fsrecovery::ItemId& folder) {
  // The last slash splits the folder path from the file name; a path without a slash names no
  // file.
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return std::nullopt;
  // folder is set even when no file matches, to the found folder or to kNoItem.
  folder = findFolder(scanned.model.tree(), path.substr(0, slash));
  if (folder == fsrecovery::kNoItem) return std::nullopt;
  const std::string name = path.substr(slash + 1);
  for (auto& row : scanned.listing.populate(folder)) {
    // The name is compared raw with the row's name, unlike the sanitised folder path, and only
    // rows of kind File match.
    if (row.name == name && fsrecovery::rowKind(row) == fsrecovery::RowKind::File) return row;
  }
  return std::nullopt;
}

std::string absoluteDestination(const std::string& text) {
  // Example: "out/" resolved from /mnt becomes "/mnt/out" once the trailing slash is removed; "/"
  // stays "/".
  auto path = std::filesystem::absolute(text).lexically_normal().string();
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

}  // namespace

void addSaveOptions(CLI::App& cmd, SaveOptions& o) {
  // --save and --dest each require the other, and the options below are accepted only with --save.
  auto* save = cmd.add_flag("--save", o.save, "Save the selected folders and files under --dest");
  auto* dest =
      cmd.add_option("--dest", o.destination, "Destination folder of --save, on another drive");
  save->needs(dest);
  dest->needs(save);
  cmd.add_option("--select", o.select,
                 "With --save: a folder as --tree prints it (Root/dir1) or a file "
                 "(Root/dir1/a.jpg); repeatable. Without it everything is saved")
      ->needs(save);
  cmd.add_option("--on-conflict", o.onConflict,
                 "With --save: a target file that exists is overwritten, renamed (name_qv_N.ext) "
                 "or skipped")
      ->check(CLI::IsMember({"overwrite", "rename", "skip"}))
      ->needs(save);
  cmd.add_option("--long-paths", o.longPaths,
                 "With --save: folders and files whose path is too long are ignored or saved "
                 "under QVX_Miscellaneous")
      ->check(CLI::IsMember({"ignore", "misc"}))
      ->needs(save);
  cmd.add_flag("--allow-same-device", o.allowSameDevice,
               "With --save: save even when the destination lies on the device being recovered")
      ->needs(save);
  // --open cannot be combined with --save.
  cmd.add_option("--open", o.open,
                 "Write the file at this path (Root/dir1/a.jpg) to a temporary copy "
                 "QVXC<n>.<ext> and print its path")
      ->excludes(save);
}

int runBasicSave(CliContext& ctx, const SaveOptions& o, ScannedVolume scanned) {
  const auto fs = platform::makeDestinationFileSystem();
  platform::ignoreFileSizeSignal();
  std::atomic<bool> stop{false};
  std::atomic<bool> skip{false};
  std::atomic<bool> interrupted{false};
  // An interrupt sets both flags. stop halts the work shared with the rules and the temporary
  // copy. interrupted records that the stop came from ctx.stop, which later picks kExitInterrupted
  // over kExitFailure.
  std::stop_callback onInterrupt(ctx.stop.get_token(), [&] {
    interrupted.store(true);
    stop.store(true);
  });

  std::unique_ptr<saving::FolderFileSource> files;
  // NTFS folders are read from the model's NTFS entries; every other type goes through the FAT
  // reader.
  if (scanned.params.fileSystemType == "NTFS") {
    files = std::make_unique<saving::NtfsFolderFiles>(scanned.model.ntfsEntries(), scanned.volume,
                                                      scanned.params);
  } else {
    files = std::make_unique<saving::FatFolderFiles>(scanned.volume, scanned.params);
  }
  ProgressDisplay display(*ctx.err, ProgressDisplay::styleFor(ctx.quiet), 1, "files");
  CliDecisions decisions(o, display, *ctx.err);
  saving::FileSystemSwitch oneFileSystem;
  // Deep Search passes its own switch; Basic Search uses a local one for its single file system.
  saving::FileSystemSwitch& switcher =
      scanned.switcher != nullptr ? *scanned.switcher : oneFileSystem;
  std::unique_ptr<saving::FileExtractor> ownExtractor;
  saving::FileExtractor* extractor = scanned.extractor;
  // With no extractor from the scan, one is made from the volume parameters. It can still be null,
  // which the later checks report as not available.
  if (extractor == nullptr) {
    ownExtractor = saving::makeFileExtractor(scanned.volume, scanned.params);
    extractor = ownExtractor.get();
  }

  if (o.open) {
    fsrecovery::ItemId folder = fsrecovery::kNoItem;
    // A missing file is a usage error, reported before the extractor is checked.
    const auto row = findFile(scanned, *o.open, folder);
    if (!row) return fail(ctx, kExitUsage, "no file " + *o.open);
    if (extractor == nullptr) {
      return fail(ctx, kExitFailure,
                  "saving from " + scanned.params.fileSystemType + " volumes is not available");
    }
    const fsrecovery::FolderNode* node = scanned.model.tree().node(folder);
    // The file's folder is made current before reading, with an empty FolderNode when the tree has
    // no node for it.
    switcher.makeCurrent(node != nullptr ? *node : fsrecovery::FolderNode{});
    // The copy stays for whatever opens it; the desktop application deletes its copies at exit.
    saving::TemporaryCopies copies(*fs, platform::temporaryFolder());
    copies.keepAll();
    const auto path = saving::writeTemporaryCopy(*row, *extractor, copies, *fs, decisions, stop);
    display.finish();
    // An interrupt takes precedence over the copy's result.
    if (interrupted.load()) return kExitInterrupted;
    if (!path) return fail(ctx, kExitFailure, "could not write a copy of " + *o.open);
    *ctx.out << *path << '\n';
    return kExitOk;
  }

  const std::string dest = absoluteDestination(o.destination);
  // The same-device check runs before any selection or counting; without --allow-same-device it
  // ends the command.
  if (platform::destinationOnSource(dest, scanned.sourcePath) &&
      !decisions.confirmSameDevice(dest)) {
    return fail(ctx, kExitFailure,
                dest + " lies on the device being recovered (" + scanned.sourcePath +
                    "): writing there may overwrite the data being recovered. Choose a folder "
                    "on another drive, or give --allow-same-device to save there anyway");
  }

  // The selection: folders are checked in the tree, files are rows of their folders' lists.
  auto& tree = scanned.model.tree();
  const auto root = tree.firstTopLevel();
  // The root is checked only when nothing is selected, so everything is saved. With --select it is
  // cleared, and the named folders are checked below.
  if (root != fsrecovery::kNoItem) tree.setChecked(root, o.select.empty());
  saving::ListSelection list;
  // Each path is tried as a folder first, then as a file. A path that is neither stops the command
  // with kExitUsage before anything is written.
  for (const auto& path : o.select) {
    const auto item = findFolder(tree, path);
    if (item != fsrecovery::kNoItem) {
      tree.setChecked(item, true);
      continue;
    }
    fsrecovery::ItemId folder = fsrecovery::kNoItem;
    const auto row = findFile(scanned, path, folder);
    if (!row) return fail(ctx, kExitUsage, "no folder or file " + path);
    list.folder = folder;
    list.rows.push_back(*row);
  }
  // Checked after the selection, so an unknown path is reported first.
  if (extractor == nullptr) {
    return fail(ctx, kExitFailure,
                "saving from " + scanned.params.fileSystemType + " volumes is not available");
  }
  if (!saving::DestinationRules::prepareDestination(*fs, dest)) {
    return fail(ctx, kExitFailure, std::string(saving::kInvalidDestinationText));
  }
  saving::DestinationRules rules(*fs, decisions, dest, stop);
  saving::RecoveredDataSaver saver(scanned.model, *files, switcher, *extractor, rules, skip);
  // A partly checked root counts too, so selected subfolders are saved through the tree walk.
  const bool treeSelected =
      root != fsrecovery::kNoItem && tree.checkState(root) != fsrecovery::CheckState::Unchecked;
  saving::SaveTotals totals;
  // Counting runs before saving, so the totals can be printed and the byte total handed to the
  // progress display.
  if (treeSelected) totals = saver.count(saving::SaveScope::Tree, {});
  if (!list.rows.empty()) {
    const auto more = saver.count(saving::SaveScope::List, list);
    totals.totalFiles += more.totalFiles;
    totals.totalFolders += more.totalFolders;
    totals.totalBytes += more.totalBytes;
  }
  *ctx.out << "( Total selected recovered data to be saved : " << totals.totalFiles << " Files, "
           << totals.totalFolders << " Folders )" << std::endl;
  // Counting may be cut short by a stop: an interrupt gives kExitInterrupted, any other stop a
  // failure.
  if (stop.load()) return interrupted.load() ? kExitInterrupted : kExitFailure;

  decisions.setTotalBytes(totals.totalBytes);
  rules.startSave();
  // The tree is saved before the listed files, and both add to the same totals.
  if (treeSelected) saver.walk(saving::SaveScope::Tree, {}, totals);
  if (!list.rows.empty()) saver.walk(saving::SaveScope::List, list, totals);
  display.finish();

  const auto result = saver.result();
  *ctx.out << "Saved " << totals.filesSaved << " files, skipped " << totals.filesSkipped
           << ", failed " << totals.filesFailed << "; " << totals.foldersProcessed << " of "
           << totals.totalFolders << " folders; " << totals.bytesWritten << " bytes written to "
           << dest << '\n';
  if (totals.invalidEntries != 0) {
    *ctx.out << "Invalid (not saved) Entries : " << totals.invalidEntries << '\n';
    for (const auto& path : decisions.invalid()) *ctx.out << "  " << path << '\n';
  }
  // Exit order: interrupt first, then Completed, then a failure message that tells a Failed save
  // apart from other stops.
  if (interrupted.load()) return kExitInterrupted;
  if (result == saving::SaveOutcome::Result::Completed) return kExitOk;
  *ctx.err << (result == saving::SaveOutcome::Result::Failed
                   ? "the save stopped: the destination is full or unreachable\n"
                   : "the save stopped\n");
  return kExitFailure;
}

}  // namespace quendrix::cli
