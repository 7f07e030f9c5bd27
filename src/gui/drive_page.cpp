/*
 * Drive-selection page of a search window. It builds the drive tree and details panes, runs the
 * drive listing on lister_ and the partition search on partitionSearch_, and takes their results
 * back on the UI thread. Each job stores its result into a member through a queued call; the
 * worker's finished() then triggers listed() or partitionsFound(), which publish a tree into
 * model_ and restore the controls. Selecting an item fills the details list, the slider bounds and
 * the Min/Max labels that choice() later reads, while the start/end edits and the slider keep each
 * other in step.
 */
#include "drive_page.hpp"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeView>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "deepsearch/partition_search_messages.hpp"
#include "diagnostics/error_guard.hpp"
#include "messages.hpp"
#include "partition_mode_dialog.hpp"
#include "range_slider.hpp"
#include "storage/disk_details.hpp"
#include "storage/partition_details.hpp"
#include "storage/search_mode_name.hpp"
#include "storage/volume_details.hpp"

namespace quendrix::gui {

namespace {

QString text(const std::string& s) {
  return QString::fromStdString(s);
}

// A null item (no selection) and a grouping node with neither a drive record nor a partition entry
// both count as branches: choice() refuses them and showDetails() leaves the sector edits empty.
bool isBranch(const storage::DriveTreeItem* item) {
  return item == nullptr || (!item->record && !item->partition);
}

}  // namespace

DrivePage::DrivePage(const PlatformWiring& platform, SearchMode mode,
                     diagnostics::ErrorReporter* reporter, QWidget* parent)
    : QWidget(parent), platform_(platform), mode_(mode), reporter_(reporter) {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);

  auto* left = new QVBoxLayout;
  tree_ = new QTreeView;
  tree_->setObjectName(QStringLiteral("driveTree"));
  tree_->setHeaderHidden(true);
  tree_->setModel(&model_);
  tree_->setMinimumWidth(300);
  left->addWidget(tree_, 1);
  showLogical_ = new QCheckBox(QStringLiteral("Show Logical Drives"));
  showLogical_->setObjectName(QStringLiteral("showLogicalDrives"));
  // Checked at start, so the first listing includes logical drives; toggling it relists through
  // reload().
  showLogical_->setChecked(true);
  left->addWidget(showLogical_);
  auto* treeButtons = new QHBoxLayout;
  refresh_ = new QPushButton(QStringLiteral("Refresh List"));
  refresh_->setObjectName(QStringLiteral("refreshList"));
  searchMore_ = new QPushButton(QStringLiteral("Search More Partitions"));
  searchMore_->setObjectName(QStringLiteral("searchMorePartitions"));
  stopSearching_ = new QPushButton(QStringLiteral("Stop Searching Partitions"));
  stopSearching_->setObjectName(QStringLiteral("stopSearchingPartitions"));
  // The stop button and the progress bar stay hidden until searchMorePartitions() swaps them in
  // for "Search More Partitions"; partitionsFound() swaps them back.
  stopSearching_->hide();
  treeButtons->addWidget(refresh_);
  treeButtons->addWidget(searchMore_);
  treeButtons->addWidget(stopSearching_);
  left->addLayout(treeButtons);
  partitionBar_ = new QProgressBar;
  partitionBar_->setObjectName(QStringLiteral("partitionProgress"));
  partitionBar_->setRange(0, 100);
  partitionBar_->hide();
  left->addWidget(partitionBar_);
  layout->addLayout(left, 2);

  auto* right = new QVBoxLayout;
  details_ = new QTreeWidget;
  details_->setObjectName(QStringLiteral("driveDetails"));
  details_->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Value")});
  details_->setRootIsDecorated(false);
  details_->header()->resizeSection(0, 200);
  right->addWidget(details_, 1);
  auto* rangeText = new QLabel(QStringLiteral(
      "You can change the range of sectors for recovery by moving the edges of slider:"));
  rangeText->setWordWrap(true);
  right->addWidget(rangeText);
  slider_ = new RangeSlider;
  slider_->setObjectName(QStringLiteral("sectorRange"));
  right->addWidget(slider_);
  auto* grid = new QGridLayout;
  min_ = new QLabel(QStringLiteral("0"));
  min_->setObjectName(QStringLiteral("minValue"));
  max_ = new QLabel(QStringLiteral("0"));
  max_->setObjectName(QStringLiteral("maxValue"));
  max_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  start_ = new QLineEdit;
  start_->setObjectName(QStringLiteral("startSector"));
  end_ = new QLineEdit;
  end_->setObjectName(QStringLiteral("endSector"));
  grid->addWidget(new QLabel(QStringLiteral("Min")), 0, 0);
  grid->addWidget(min_, 0, 1);
  grid->addWidget(new QLabel(QStringLiteral("Max")), 0, 2, Qt::AlignRight);
  grid->addWidget(max_, 0, 3);
  grid->addWidget(new QLabel(QStringLiteral("Start Sector")), 1, 0);
  grid->addWidget(start_, 1, 1);
  grid->addWidget(new QLabel(QStringLiteral("End Sector")), 1, 2, Qt::AlignRight);
  grid->addWidget(end_, 1, 3);
  right->addLayout(grid);
  layout->addLayout(right, 3);

  // A worker's result arrives queued before its finished(); the page acts on finished(), when
  // the worker no longer runs.
  connect(&lister_, &Worker::finished, this, [this] { listed(std::move(listedTree_)); });
  connect(&partitionSearch_, &Worker::finished, this,
          [this] { partitionsFound(partitionPath_, partitionResult_); });
  connect(refresh_, &QPushButton::clicked, this, &DrivePage::reload);
  connect(showLogical_, &QCheckBox::toggled, this, &DrivePage::reload);
  connect(searchMore_, &QPushButton::clicked, this, &DrivePage::searchMorePartitions);
  connect(stopSearching_, &QPushButton::clicked, this, [this] {
    if (!partitionSearch_.running()) return;
    // The click is ignored once the search has ended; declining the question leaves the search
    // running.
    if (askQuestion(this, QString::fromUtf8(kStopPartitionQuestion)))
      partitionSearch_.requestStop();
  });
  connect(&partitionProgress_, &CarvingBridge::progressed, this,
          [this](qulonglong done, qulonglong total, qulonglong) {
            // The found count is ignored. Percent is done*100/total, with total 0 giving 0 rather
            // than a division by zero; e.g. done 250 of total 1000 shows 25.
            partitionBar_->setValue(total == 0 ? 0 : static_cast<int>(done * 100 / total));
          });
  connect(slider_, &RangeSlider::edgesMoved, this, [this](quint64 start, quint64 end) {
    start_->setText(QString::number(start));
    end_->setText(QString::number(end));
  });
  // Typed edges reach the slider only when both texts parse as unsigned numbers and start <= end;
  // e.g. start "500", end "100" leaves the slider where it was while the edits keep the typed
  // text. textEdited fires for typing, not setText(), so the slider's own updates do not loop back
  // here.
  auto editMoved = [this] {
    bool okStart = false, okEnd = false;
    const auto start = start_->text().toULongLong(&okStart);
    const auto end = end_->text().toULongLong(&okEnd);
    if (okStart && okEnd && start <= end) slider_->setEdges(start, end);
  };
  connect(start_, &QLineEdit::textEdited, this, editMoved);
  connect(end_, &QLineEdit::textEdited, this, editMoved);
}

void DrivePage::reload() {
  // A second request during a listing is dropped, not queued.
  if (lister_.running()) return;
  // The whole page stays disabled until listed() runs, so nothing is selected or searched against
  // the old tree meanwhile.
  setEnabled(false);
  const bool showLogical = showLogical_->isChecked();
  // The job owns nothing of the page: the finished tree comes back through a queued call.
  lister_.start([this, showLogical](std::stop_token) {
    auto snapshot = platform_.listDrives(mode_, showLogical, reporter_);
    // Only listedTree_ is written, on the UI thread; listed() reads it when the worker's
    // finished() arrives after this call.
    QMetaObject::invokeMethod(
        this, [this, snapshot] { listedTree_ = snapshot; }, Qt::QueuedConnection);
  });
}

void DrivePage::listed(DriveTreeSnapshot snapshot) {
  model_.setSnapshot(std::move(snapshot));
  tree_->expandAll();
  // UniqueConnection keeps repeated reloads from connecting selectionChanged() more than once.
  connect(tree_->selectionModel(), &QItemSelectionModel::currentChanged, this,
          &DrivePage::selectionChanged, Qt::UniqueConnection);
  // The first disk that is removable media without partitions is chosen for the user.
  const storage::DriveTreeItem* pick = nullptr;
  // Only the disks of the first branch under the root are checked; a match needs "Removable Media"
  // in its text and no partition children. Without a match the root is selected; with no tree or
  // no branches pick stays null, indexOf() gives an invalid index and the selection is cleared.
  if (const auto& root = model_.snapshot(); root && !root->children.empty()) {
    for (const auto& disk : root->children.front().children) {
      if (disk.text.find("Removable Media") != std::string::npos && disk.children.empty()) {
        pick = &disk;
        break;
      }
    }
    if (pick == nullptr) pick = root.get();
  }
  tree_->setCurrentIndex(model_.indexOf(pick));
  setEnabled(true);
  // loaded() carries whether any branch has at least one child.
  emit loaded(holdsDrives());
}

// True as soon as any top-level branch has a child; a root whose branches are all empty gives
// false.
bool DrivePage::holdsDrives() const {
  const auto& root = model_.snapshot();
  if (!root) return false;
  for (const auto& branch : root->children) {
    if (!branch.children.empty()) return true;
  }
  return false;
}

// Depth-first, parent before children and root included, returning the first item whose text
// contains the wanted text (case-sensitive). Because it matches substrings, "Disk - 1" also
// matches "Disk - 10" if that item comes first. std::function is used so the lambda can call
// itself.
bool DrivePage::selectItemContaining(const QString& wanted) {
  std::function<const storage::DriveTreeItem*(const storage::DriveTreeItem&)> find =
      [&](const storage::DriveTreeItem& item) -> const storage::DriveTreeItem* {
    if (QString::fromStdString(item.text).contains(wanted)) return &item;
    for (const auto& child : item.children) {
      if (const auto* hit = find(child)) return hit;
    }
    return nullptr;
  };
  if (!model_.snapshot()) return false;
  const auto* hit = find(*model_.snapshot());
  if (hit == nullptr) return false;
  tree_->setCurrentIndex(model_.indexOf(hit));
  return true;
}

// Only the items directly under each branch are tried, and only those with a drive record;
// partitions never match. The device path must be equal, not a substring.
bool DrivePage::selectDevice(const QString& devicePath) {
  if (!model_.snapshot()) return false;
  const std::string wanted = devicePath.toStdString();
  for (const auto& branch : model_.snapshot()->children) {
    for (const auto& drive : branch.children) {
      if (drive.record && drive.record->devicePath == wanted) {
        tree_->setCurrentIndex(model_.indexOf(&drive));
        return true;
      }
    }
  }
  return false;
}

void DrivePage::selectionChanged() {
  showDetails(model_.item(tree_->currentIndex()));
}

void DrivePage::showDetails(const storage::DriveTreeItem* item) {
  details_->clear();
  auto addRows = [this](const storage::InfoRows& rows) {
    for (const auto& row : rows) {
      details_->addTopLevelItem(new QTreeWidgetItem({text(row.caption), text(row.value)}));
    }
  };
  // Slider bounds by item: a partition spans its start to end sector, a volume 0 to its parsed
  // sector count, a disk 0 to the area end of selectDisk(), and a branch or no selection 0 to 0.
  std::uint64_t minimum = 0, maximum = 0;
  if (item != nullptr && item->partition) {
    const auto* disk = model_.parentItem(item);
    storage::PartitionRecord record;
    record.number = item->partition->number;
    // Index is the number minus one, with number 0 clamped to 0; e.g. partition 3 gets index 2.
    record.index = record.number > 0 ? record.number - 1 : 0;
    record.typeName = item->partition->typeName;
    record.start = item->partition->startSector;
    record.end = item->partition->endSector;
    record.label = item->partition->label;
    // Without a parent disk that has a record, the rows are built with an empty disk name.
    const std::string diskName = disk && disk->record ? disk->record->diskName : std::string();
    for (const auto& row :
         storage::partitionDetailRows(diskName, record, storage::searchModeName(mode_))) {
      details_->addTopLevelItem(new QTreeWidgetItem({text(row.caption), text(row.value)}));
    }
    minimum = record.start;
    maximum = record.end;
  } else if (item != nullptr && item->record) {
    const auto& record = *item->record;
    if (record.kind == storage::kLogicalDrives) {
      addRows(storage::volumeInfoRows(record));
      // strtoull yields 0 for text that is not a number, which leaves the slider at 0 to 0.
      maximum = std::strtoull(record.sectorsText.c_str(), nullptr, 10);
    } else {
      addRows(storage::diskInfoRows(record));
      maximum = storage::selectDisk(record).areaEnd;
    }
  }
  slider_->setBounds(minimum, maximum);
  min_->setText(QString::number(minimum));
  max_->setText(QString::number(maximum));
  // Branches get empty edits; every other item starts with its full range typed in.
  start_->setText(isBranch(item) ? QString() : QString::number(minimum));
  end_->setText(isBranch(item) ? QString() : QString::number(maximum));
}

std::optional<DriveChoice> DrivePage::choice() const {
  const auto* item = model_.item(tree_->currentIndex());
  if (isBranch(item)) return std::nullopt;
  DriveChoice choice;
  // The bounds come from the Min/Max labels set by showDetails(), not from the edits; the range
  // the user typed is read separately through startText() and endText().
  choice.minimum = min_->text().toULongLong();
  choice.maximum = max_->text().toULongLong();
  if (item->partition) {
    const auto* disk = model_.parentItem(item);
    // A partition whose parent carries no drive record cannot be opened, so it is refused like a
    // branch.
    if (disk == nullptr || !disk->record) return std::nullopt;
    choice.kind = DriveChoice::Kind::Partition;
    choice.devicePath = disk->record->devicePath;
    choice.diskNumber =
        static_cast<std::uint32_t>(std::strtoul(disk->record->numberText.c_str(), nullptr, 10));
    choice.partitionType = item->partition->typeName;
    choice.driveText = "Disk - " + disk->record->numberText;
    return choice;
  }
  const auto& record = *item->record;
  if (record.kind == storage::kLogicalDrives) {
    choice.kind = DriveChoice::Kind::Volume;
    choice.devicePath = record.devicePath;
    choice.partitionType = record.fileSystem;
    choice.driveText = record.driveLetter;
    choice.diskNumber = record.diskNumber;
    // Any nonzero flag counts as dynamic.
    choice.dynamicDisk = record.dynamicFlag != 0;
    return choice;
  }
  choice.kind = DriveChoice::Kind::Disk;
  choice.devicePath = record.devicePath;
  choice.diskNumber =
      static_cast<std::uint32_t>(std::strtoul(record.numberText.c_str(), nullptr, 10));
  choice.driveText = "Disk - " + record.numberText;
  return choice;
}

// The texts are only trimmed of surrounding whitespace, not parsed.
QString DrivePage::startText() const {
  return start_->text().trimmed();
}
QString DrivePage::endText() const {
  return end_->text().trimmed();
}

void DrivePage::setRangeTexts(const QString& start, const QString& end) {
  start_->setText(start);
  end_->setText(end);
}

// Walks from the item's index up to the root, inserting each row at the front; e.g. the second
// disk under the first branch gives {0, 0, 1}. Rows are kept instead of a pointer because
// partitionsFound() adds the results to a copy of the tree, where the old item's address does not
// exist.
std::vector<int> DrivePage::rowPath(const storage::DriveTreeItem* item) const {
  std::vector<int> path;
  for (auto index = model_.indexOf(item); index.isValid(); index = index.parent()) {
    path.insert(path.begin(), index.row());
  }
  return path;
}

void DrivePage::searchMorePartitions() {
  // Refused while either job runs; a new listing would replace the tree that the saved row path
  // points into.
  if (partitionSearch_.running() || lister_.running()) return;
  const auto* item = model_.item(tree_->currentIndex());
  // Partitions and branches carry no drive record, so only disks and volumes can be searched.
  if (item == nullptr || !item->record) {
    showMessage(this,
                QString::fromUtf8(deepsearch::kSelectDriveMessage.data(),
                                  static_cast<qsizetype>(deepsearch::kSelectDriveMessage.size())));
    return;
  }
  const auto& record = *item->record;
  PartitionSearchTarget target;
  target.devicePath = record.devicePath;
  // Volumes are searched over their own sector count, with no existing partitions and no mode
  // question; disks also pass their geometry, their listed partitions and the chosen mode.
  if (record.kind == storage::kLogicalDrives) {
    target.wholeDisk = false;
    target.driveName = record.driveLetter;
    target.totalSectors = std::strtoull(record.sectorsText.c_str(), nullptr, 10);
    // Unparsable or zero size stops here with a message, before any control changes.
    if (target.totalSectors == 0) {
      showMessage(this,
                  QString::fromStdString(deepsearch::noDriveStorageMessage(record.driveLetter)));
      return;
    }
  } else {
    target.diskNumber =
        static_cast<std::uint32_t>(std::strtoul(record.numberText.c_str(), nullptr, 10));
    target.totalSectors = storage::selectDisk(record).areaEnd;
    target.cylinders = std::strtoull(record.cylinders.c_str(), nullptr, 10);
    target.heads = static_cast<std::uint32_t>(std::strtoul(record.heads.c_str(), nullptr, 10));
    target.sectorsPerTrack =
        static_cast<std::uint32_t>(std::strtoul(record.sectorsPerTrack.c_str(), nullptr, 10));
    if (target.totalSectors == 0) {
      showMessage(this,
                  QString::fromStdString(deepsearch::noDiskStorageMessage(target.diskNumber)));
      return;
    }
    // Only children that are partitions are passed as the disk's already listed partitions.
    for (const auto& child : item->children) {
      if (child.partition) {
        target.existing.push_back({child.partition->label, child.partition->typeName,
                                   child.partition->number, child.partition->startSector,
                                   child.partition->endSector});
      }
    }
    PartitionModeDialog mode(this);
    // Cancelling the mode dialog abandons the search before any control changes.
    if (mode.exec() != QDialog::Accepted) return;
    target.advanced = mode.advanced();
  }
  partitionPath_ = rowPath(item);
  // Cleared so partitionsFound() reports only what this run posts.
  partitionResult_ = {};
  tree_->setEnabled(false);
  refresh_->setEnabled(false);
  showLogical_->setEnabled(false);
  searchMore_->hide();
  stopSearching_->show();
  partitionBar_->setValue(0);
  partitionBar_->show();
  emit partitionSearchRunning(true);
  // target is copied into the job and the opener is made on the worker thread. reporter_ is
  // dereferenced, so it must be non-null. foundPartitions_ persists across searches and only this
  // job touches it while it runs.
  partitionSearch_.start([this, target](std::stop_token stop) {
    auto opener = platform_.makeOpener();
    const auto result = runPartitionSearch(target, *opener, partitionProgress_, *reporter_, mode_,
                                           stop, foundPartitions_);
    QMetaObject::invokeMethod(
        this, [this, result] { partitionResult_ = result; }, Qt::QueuedConnection);
  });
}

// Restores the controls, then publishes a new tree only when partitions were added and a tree
// exists. If the saved path no longer leads to an item, nothing is added, but the result message
// is still shown.
void DrivePage::partitionsFound(const std::vector<int>& path, const PartitionSearchResult& result) {
  tree_->setEnabled(true);
  refresh_->setEnabled(true);
  showLogical_->setEnabled(true);
  stopSearching_->hide();
  searchMore_->show();
  partitionBar_->hide();
  if (!result.added.empty() && model_.snapshot()) {
    // The published tree never changes: the found partitions go into a copy.
    auto copy = std::make_shared<storage::DriveTreeItem>(*model_.snapshot());
    storage::DriveTreeItem* target = copy.get();
    // Starts at 1 because path[0] is the root's row and the copy already is the root; e.g. {0, 0,
    // 1} picks branch 0 and then its disk 1, and an out-of-range row ends the walk with null.
    for (std::size_t i = 1; i < path.size() && target != nullptr; ++i) {
      target = path[i] < static_cast<int>(target->children.size()) ? &target->children[path[i]]
                                                                   : nullptr;
    }
    if (target != nullptr) {
      for (const auto& found : result.added) {
        storage::DriveTreeItem child;
        child.text = found.label;
        child.partition = storage::PartitionTreeEntry{found.label, found.typeName, found.number,
                                                      found.start, found.end};
        target->children.push_back(std::move(child));
      }
      // Taken before the copy is moved into the model; moving the pointer does not move the tree,
      // so the address stays valid for the selection below.
      const storage::DriveTreeItem* last = &target->children.back();
      model_.setSnapshot(std::move(copy));
      tree_->expandAll();
      tree_->setCurrentIndex(model_.indexOf(last));
    }
  }
  // Sent before the result message, so listeners see the search as ended while the message is
  // open.
  emit partitionSearchRunning(false);
  showMessage(this, QString::fromStdString(result.message));
}

}  // namespace quendrix::gui
