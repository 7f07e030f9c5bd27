#pragma once

#include <QAbstractItemModel>
#include <QHash>

#include "platform_wiring.hpp"

namespace quendrix::gui {

// The drive tree of a search window over a snapshot of the core's drive list: "My Computer",
// "Physical Drives" with the disks and their partitions, and "Logical Drives" when shown. The
// view never copies the records; a reload swaps in a new snapshot.
class DriveTreeModel : public QAbstractItemModel {
  Q_OBJECT
 public:
  explicit DriveTreeModel(QObject* parent = nullptr);

  void setSnapshot(DriveTreeSnapshot snapshot);
  const DriveTreeSnapshot& snapshot() const { return snapshot_; }

  const storage::DriveTreeItem* item(const QModelIndex& index) const;
  const storage::DriveTreeItem* parentItem(const storage::DriveTreeItem* item) const;
  QModelIndex indexOf(const storage::DriveTreeItem* item) const;

  QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
  QModelIndex parent(const QModelIndex& child) const override;
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;

 private:
  void indexTree(const storage::DriveTreeItem& item, const storage::DriveTreeItem* parent, int row);

  DriveTreeSnapshot snapshot_;
  QHash<const storage::DriveTreeItem*, const storage::DriveTreeItem*> parents_;
  QHash<const storage::DriveTreeItem*, int> rows_;
};

}  // namespace quendrix::gui
