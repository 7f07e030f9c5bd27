/*
 * Drives a save in two passes over the same selection walk. A counting visitor only adds up files,
 * folders and listed sizes and reports the running totals. A saving visitor then makes each folder
 * through the destination rules, hands each file to the extractor with a DestinationFileTarget,
 * and sorts each ending into saved, skipped or failed. Both passes write one SaveTotals, and the
 * saving pass adds to the counted totals. The shared skip flag is cleared before the walk and
 * after each file, so a skip request covers only the file being extracted.
 */
#include "saving/recovered_data_saver.hpp"

#include "saving/destination_file_target.hpp"
#include "saving/destination_path.hpp"
#include "saving/name_sanitiser.hpp"
#include "saving/selection_walk.hpp"

namespace quendrix::saving {
namespace {

// Counts passed and made folders alike, as the saving visitor's foldersProcessed does, and reports
// every change to the count window at once.
class CountVisitor final : public SelectionVisitor {
 public:
  CountVisitor(SaveTotals& totals, SaveDecisions& decisions)
      : totals_(totals), decisions_(decisions) {}

  void passFolder(fsrecovery::ItemId) override { addFolder(); }
  // Returns the path unchanged, so the count walk descends into every checked folder even where
  // the saving walk may later be refused a folder.
  std::optional<std::string> enterFolder(fsrecovery::ItemId, const std::string& path) override {
    addFolder();
    return path;
  }
  void file(FolderFile& file, const std::string&) override {
    ++totals_.totalFiles;
    totals_.totalBytes += file.row.size;
    decisions_.counting(totals_.totalFiles, totals_.totalFolders);
  }

 private:
  void addFolder() {
    ++totals_.totalFolders;
    decisions_.counting(totals_.totalFiles, totals_.totalFolders);
  }
  SaveTotals& totals_;
  SaveDecisions& decisions_;
};

class SaveVisitor final : public SelectionVisitor {
 public:
  SaveVisitor(SaveTotals& totals, DestinationRules& rules, FolderFileSource& files,
              FileExtractor& extractor, std::atomic<bool>& skip,
              const fsrecovery::ResultsTree& tree)
      : totals_(totals),
        rules_(rules),
        files_(files),
        extractor_(extractor),
        skip_(skip),
        tree_(tree) {}

  void passFolder(fsrecovery::ItemId) override { ++totals_.foldersProcessed; }

  std::optional<std::string> enterFolder(fsrecovery::ItemId item,
                                         const std::string& path) override {
    auto placed = rules_.makeFolder(path);
    ++totals_.foldersProcessed;
    if (placed) rules_.decisions().folderMade(tree_.text(item), *placed);
    return placed;
  }

  void file(FolderFile& file, const std::string& folderPath) override {
    // A stop set during the walk returns before filesProcessed rises, so the remaining files stay
    // uncounted.
    if (rules_.stopFlag().load()) return;
    auto& decisions = rules_.decisions();
    if (file.indexEntry && !file.row.name.empty()) {
      // An index entry whose file is there already is an older copy of one saved before.
      const std::string existing = joinPath(folderPath, sanitizeName(file.row.name));
      if (rules_.fileSystem().exists(existing)) {
        ++totals_.invalidEntries;
        decisions.invalidEntry(existing);
        return;
      }
    }
    // A file the source cannot complete counts as processed and failed, without any target being
    // opened.
    if (!files_.complete(file)) {
      ++totals_.filesProcessed;
      ++totals_.filesFailed;
      return;
    }
    std::string name = sanitizeName(file.row.name);
    // The rules are given the row's sfn; when they return another name, it is sanitized again,
    // because it is joined into the path as well.
    if (const auto shortened = rules_.shortName(folderPath, name, file.row.sfn)) {
      name = sanitizeName(*shortened);
    }
    const std::string path = joinPath(folderPath, name);
    ++totals_.filesProcessed;
    decisions.fileStarted(name, path, file.row.size);
    DestinationFileTarget target(rules_, path, name, file.modified);
    // The control holds pointers to the rules' stop flag and the shared skip flag, which the
    // extractor polls. onBytes captures decisions by reference and size by value; all of them live
    // until extract returns.
    ExtractionControl control;
    control.stopSaving = &rules_.stopFlag();
    control.skip = &skip_;
    const std::uint64_t size = file.row.size;
    control.onBytes = [&decisions, size](std::uint64_t written) {
      decisions.fileBytes(written, size);
    };
    const ExtractResult result = extractor_.extract(file.row, target, control);
    // The target is closed before its outcome and byte count are read, and skip is cleared so that
    // a request for this file does not skip the next one.
    target.close();
    skip_.store(false);
    totals_.bytesWritten += target.bytesWritten();
    tally(result, target.outcome());
  }

 private:
  // The target's outcome decides first: Full or Failed counts as failed and Skipped as skipped,
  // whatever the extractor returned. Only with Pending or Written does the result matter.
  // Complete, Short or Empty count as saved only when the target reports Written, so Short with
  // Pending counts as failed.
  void tally(ExtractResult result, DestinationFileTarget::Outcome outcome) {
    using Outcome = DestinationFileTarget::Outcome;
    switch (outcome) {
      case Outcome::Full:
      case Outcome::Failed:
        ++totals_.filesFailed;
        return;
      case Outcome::Skipped:
        ++totals_.filesSkipped;
        return;
      case Outcome::Pending:
      case Outcome::Written:
        break;
    }
    switch (result) {
      case ExtractResult::Complete:
      case ExtractResult::Short:
      case ExtractResult::Empty:
        if (outcome == Outcome::Written) {
          ++totals_.filesSaved;
        } else {
          ++totals_.filesFailed;
        }
        return;
      case ExtractResult::Skipped:
      case ExtractResult::Stopped:
        ++totals_.filesSkipped;
        return;
      case ExtractResult::NotWritten:
      case ExtractResult::WriteFailed:
        ++totals_.filesFailed;
        return;
    }
  }

  SaveTotals& totals_;
  DestinationRules& rules_;
  FolderFileSource& files_;
  FileExtractor& extractor_;
  std::atomic<bool>& skip_;
  const fsrecovery::ResultsTree& tree_;
};

}  // namespace

RecoveredDataSaver::RecoveredDataSaver(fsrecovery::RecoveredItemModel& model,
                                       FolderFileSource& files, FileSystemSwitch& switcher,
                                       FileExtractor& extractor, DestinationRules& rules,
                                       std::atomic<bool>& skip)
    : model_(model),
      files_(files),
      switcher_(switcher),
      extractor_(extractor),
      rules_(rules),
      skip_(skip) {}

// Sorts the NTFS entries on parent only if they are not sorted yet, so a later count or save does
// not sort again. The totals start at zero for each count.
SaveTotals RecoveredDataSaver::count(SaveScope scope, const ListSelection& list) {
  if (!model_.ntfsEntries().sortedOnParent()) model_.ntfsEntries().sortOnParent();
  SaveTotals totals;
  CountVisitor visitor(totals, rules_.decisions());
  SelectionWalk walk(model_.tree(), files_, switcher_, rules_.stopFlag());
  walk.walk(scope, list, rules_.destination(), visitor);
  return totals;
}

SaveOutcome RecoveredDataSaver::save(SaveScope scope, const ListSelection& list) {
  SaveOutcome outcome;
  outcome.totals = count(scope, list);
  // A stop during the count returns Stopped with the partial totals, before counted() or
  // startSave() are called.
  if (rules_.stopFlag().load()) {
    outcome.result = SaveOutcome::Result::Stopped;
    return outcome;
  }
  rules_.decisions().counted(outcome.totals.totalFiles, outcome.totals.totalFolders);
  rules_.startSave();
  // The walk adds to the counted totals, so totalFiles and totalFolders are already final while
  // the processed counters rise.
  walk(scope, list, outcome.totals);
  outcome.result = result();
  return outcome;
}

void RecoveredDataSaver::walk(SaveScope scope, const ListSelection& list, SaveTotals& totals) {
  // Cleared first so that a request left over from an earlier walk does not skip the first file.
  skip_.store(false);
  SaveVisitor visitor(totals, rules_, files_, extractor_, skip_, model_.tree());
  SelectionWalk selection(model_.tree(), files_, switcher_, rules_.stopFlag());
  selection.walk(scope, list, rules_.destination(), visitor);
}

// A filled destination is reported as Failed even when the stop flag is also set; otherwise a set
// stop flag means Stopped.
SaveOutcome::Result RecoveredDataSaver::result() const {
  if (rules_.destinationFilled()) return SaveOutcome::Result::Failed;
  if (rules_.stopFlag().load()) return SaveOutcome::Result::Stopped;
  return SaveOutcome::Result::Completed;
}

}  // namespace quendrix::saving
