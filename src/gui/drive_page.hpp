#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <QWidget>

#include "carving_bridge.hpp"
#include "deepsearch/found_partition_row.hpp"
#include "drive_tree_model.hpp"
#include "partition_search_runner.hpp"
#include "platform_wiring.hpp"
#include "search_mode.hpp"
#include "worker.hpp"

class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTreeView;
class QTreeWidget;

namespace quendrix::diagnostics {
class ErrorReporter;
}

namespace quendrix::gui {

class RangeSlider;

// The storage area the user picked on the drive page.
struct DriveChoice {
  enum class Kind { Disk, Partition, Volume };
  Kind kind = Kind::Disk;
  std::string devicePath;
  std::uint64_t minimum = 0;  // the slider's bounds: the item's first sector and its end
  std::uint64_t maximum = 0;
  std::uint32_t diskNumber = 0;
  std::string partitionType;  // partitions and volumes: the third row of the details
  std::string driveText;      // "Disk - 1", or the volume's mount point
  bool dynamicDisk = false;
};

// Page 0 of every search window: the drive tree over the core's drive list, the details of the
// selected item, "Refresh List", "Show Logical Drives", the partition search and the sector
// range. The drive list is built on a worker; the UI thread only swaps in the finished tree.
class DrivePage : public QWidget {
  Q_OBJECT
 public:
  DrivePage(const PlatformWiring& platform, SearchMode mode, diagnostics::ErrorReporter* reporter,
            QWidget* parent = nullptr);

  // Lists the drives on the worker; loaded() follows. Ignored while a listing runs.
  void reload();
  bool loading() const { return lister_.running(); }
  bool searchingPartitions() const { return partitionSearch_.running(); }
  bool holdsDrives() const;

  // nullopt when the selection is not a disk, a partition or a volume.
  std::optional<DriveChoice> choice() const;
  QString startText() const;
  QString endText() const;
  void setRangeTexts(const QString& start, const QString& end);

  DriveTreeModel& model() { return model_; }
  QTreeView* tree() const { return tree_; }
  // Selects the item whose text contains the given text (for tests and the first fill).
  bool selectItemContaining(const QString& text);
  // Selects the disk or volume read through the given path.
  bool selectDevice(const QString& devicePath);

 signals:
  void loaded(bool holdsDrives);
  void partitionSearchRunning(bool running);

 private:
  void listed(DriveTreeSnapshot snapshot);
  void selectionChanged();
  void showDetails(const storage::DriveTreeItem* item);
  void searchMorePartitions();
  void partitionsFound(const std::vector<int>& path, const PartitionSearchResult& result);
  std::vector<int> rowPath(const storage::DriveTreeItem* item) const;

  const PlatformWiring& platform_;
  SearchMode mode_;
  diagnostics::ErrorReporter* reporter_;
  DriveTreeModel model_;
  Worker lister_;
  DriveTreeSnapshot listedTree_;
  std::vector<int> partitionPath_;
  PartitionSearchResult partitionResult_;
  Worker partitionSearch_;
  CarvingBridge partitionProgress_;
  // What the logical-drive searches found so far; only the partition search's worker touches it
  // while it runs.
  deepsearch::FoundPartitionList foundPartitions_;
  QProgressBar* partitionBar_ = nullptr;
  QTreeView* tree_ = nullptr;
  QTreeWidget* details_ = nullptr;
  QCheckBox* showLogical_ = nullptr;
  QPushButton* refresh_ = nullptr;
  QPushButton* searchMore_ = nullptr;
  QPushButton* stopSearching_ = nullptr;
  RangeSlider* slider_ = nullptr;
  QLabel* min_ = nullptr;
  QLabel* max_ = nullptr;
  QLineEdit* start_ = nullptr;
  QLineEdit* end_ = nullptr;
};

}  // namespace quendrix::gui
