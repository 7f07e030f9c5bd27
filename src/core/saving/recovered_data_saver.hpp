#pragma once

#include <atomic>
#include <string>

#include "fsrecovery/recovered_item_model.hpp"
#include "saving/destination_rules.hpp"
#include "saving/file_extractor.hpp"
#include "saving/file_system_switch.hpp"
#include "saving/folder_files.hpp"
#include "saving/save_scope.hpp"

namespace quendrix::saving {

struct SaveOutcome {
  enum class Result {
    Completed,  // the walk went through the whole selection
    Stopped,    // the user stopped it (the count or the save)
    Failed,     // the destination filled up or could not be reached
  };
  Result result = Result::Completed;
  SaveTotals totals;
};

// One save of the results of a file-system scan: the count, then the walk that makes the
// folders under the destination and hands every file to the extractor. The stop and skip
// flags are the rules' stop flag and `skip`, written by any thread and polled per block.
class RecoveredDataSaver {
 public:
  RecoveredDataSaver(fsrecovery::RecoveredItemModel& model, FolderFileSource& files,
                     FileSystemSwitch& switcher, FileExtractor& extractor, DestinationRules& rules,
                     std::atomic<bool>& skip);

  // Counts what the selection will produce, walking it as the save does and writing
  // nothing. Sorts the NTFS entry table once.
  SaveTotals count(SaveScope scope, const ListSelection& list);

  // Counts, then saves. A stop during the count abandons the save before any folder exists.
  SaveOutcome save(SaveScope scope, const ListSelection& list);

  // The saving walk alone, adding to `totals`, for a save made of several selections: the
  // caller counts them all and calls the rules' startSave() first.
  void walk(SaveScope scope, const ListSelection& list, SaveTotals& totals);
  // How the save ended, after its walks.
  SaveOutcome::Result result() const;

 private:
  fsrecovery::RecoveredItemModel& model_;
  FolderFileSource& files_;
  FileSystemSwitch& switcher_;
  FileExtractor& extractor_;
  DestinationRules& rules_;
  std::atomic<bool>& skip_;
};

}  // namespace quendrix::saving
