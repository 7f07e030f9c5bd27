/*
 * Presents a drive tree as a one-column Qt model whose indexes carry raw pointers to the tree's
 * items. setSnapshot() resets the model and rebuilds two tables, item to parent and item to row,
 * so parent() and indexOf() need no search through the tree. The pointers are valid only while the
 * snapshot held here lives; a new snapshot replaces them all inside one model reset.
 */
#include "drive_tree_model.hpp"

#include <QApplication>
#include <QStyle>

namespace quendrix::gui {

DriveTreeModel::DriveTreeModel(QObject* parent) : QAbstractItemModel(parent) {}

void DriveTreeModel::setSnapshot(DriveTreeSnapshot snapshot) {
  beginResetModel();
  snapshot_ = std::move(snapshot);
  parents_.clear();
  rows_.clear();
  // The root is recorded with no parent and row 0, matching the single top-level row that index()
  // and rowCount() give.
  if (snapshot_) indexTree(*snapshot_, nullptr, 0);
  endResetModel();
}

void DriveTreeModel::indexTree(const storage::DriveTreeItem& item,
                               const storage::DriveTreeItem* parent, int row) {
  parents_.insert(&item, parent);
  rows_.insert(&item, row);
  int childRow = 0;
  // Each item's children are numbered from 0 in vector order, the same rows index() uses.
  for (const auto& child : item.children) indexTree(child, &item, childRow++);
}

const storage::DriveTreeItem* DriveTreeModel::item(const QModelIndex& index) const {
  if (!index.isValid()) return nullptr;
  return static_cast<const storage::DriveTreeItem*>(index.internalPointer());
}

const storage::DriveTreeItem* DriveTreeModel::parentItem(const storage::DriveTreeItem* item) const {
  return parents_.value(item, nullptr);
}

QModelIndex DriveTreeModel::indexOf(const storage::DriveTreeItem* item) const {
  // An item that is not in the current snapshot, e.g. one from a replaced tree, gets an invalid
  // index.
  if (item == nullptr || !rows_.contains(item)) return {};
  return createIndex(rows_.value(item), 0, const_cast<storage::DriveTreeItem*>(item));
}

QModelIndex DriveTreeModel::index(int row, int column, const QModelIndex& parent) const {
  if (!snapshot_ || column != 0 || row < 0) return {};
  if (!parent.isValid()) {
    return row == 0 ? createIndex(0, 0, const_cast<storage::DriveTreeItem*>(snapshot_.get()))
                    : QModelIndex();
  }
  const auto* owner = item(parent);
  // A parent index is assumed to come from this model, so item(parent) is a valid pointer here.
  if (row >= static_cast<int>(owner->children.size())) return {};
  return createIndex(row, 0, const_cast<storage::DriveTreeItem*>(&owner->children[row]));
}

QModelIndex DriveTreeModel::parent(const QModelIndex& child) const {
  // The root's parent is null, so indexOf() returns an invalid index and the root stays top-level.
  return indexOf(parentItem(item(child)));
}

int DriveTreeModel::rowCount(const QModelIndex& parent) const {
  if (!snapshot_) return 0;
  if (!parent.isValid()) return 1;
  return static_cast<int>(item(parent)->children.size());
}

int DriveTreeModel::columnCount(const QModelIndex&) const {
  return 1;
}

QVariant DriveTreeModel::data(const QModelIndex& index, int role) const {
  const auto* node = item(index);
  if (node == nullptr) return {};
  if (role == Qt::DisplayRole) return QString::fromStdString(node->text);
  // Partitions and logical-drive records get the hard-disk icon, other records the floppy icon,
  // the root the computer icon and every other branch a folder.
  if (role == Qt::DecorationRole) {
    auto* style = QApplication::style();
    if (node->partition) return style->standardIcon(QStyle::SP_DriveHDIcon);
    if (node->record) {
      return style->standardIcon(node->record->kind == storage::kLogicalDrives
                                     ? QStyle::SP_DriveHDIcon
                                     : QStyle::SP_DriveFDIcon);
    }
    return style->standardIcon(node == snapshot_.get() ? QStyle::SP_ComputerIcon
                                                       : QStyle::SP_DirIcon);
  }
  return {};
}

}  // namespace quendrix::gui
