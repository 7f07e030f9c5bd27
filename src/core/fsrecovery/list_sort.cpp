/*
 * Sorts results-list rows on one column. Numeric columns compare their values directly, while text
 * columns compare case-folded keys computed once per row. Both paths use stable sorts, so equal
 * rows keep their order.
 */
#include "fsrecovery/list_sort.hpp"

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "text/case_fold.hpp"

namespace quendrix::fsrecovery {
namespace {

std::string_view textOf(const FileListRow& row, ListColumn column) {
  switch (column) {
    case ListColumn::Name:
      return row.name;
    case ListColumn::Type:
      return row.type;
    case ListColumn::Date:
      return row.date;
    case ListColumn::Time:
      return row.time;
    case ListColumn::Sfn:
      return row.sfn;
    default:
      // Numeric columns have no text here; sortListRows sends them to numberOf instead.
      return {};
  }
}

std::uint64_t numberOf(const FileListRow& row, ListColumn column) {
  switch (column) {
    case ListColumn::Size:
      return row.size;
    case ListColumn::SelfCluster:
      return row.selfCluster;
    case ListColumn::ParentCluster:
      return row.parentCluster;
    case ListColumn::TreeItem:
      return row.treeItem;
    default:
      return 0;
  }
}

}  // namespace

SortKind columnSortKind(ListColumn column) {
  switch (column) {
    case ListColumn::Size:
    case ListColumn::SelfCluster:
    case ListColumn::ParentCluster:
    case ListColumn::TreeItem:
      return SortKind::Numeric;
    default:
      return SortKind::Text;
  }
}

void sortListRows(std::vector<FileListRow>& rows, ListColumn column, bool ascending) {
  const auto ordered = [ascending](const auto& a, const auto& b) {
    // Descending swaps the operands rather than negating the result, so equal keys still compare
    // as equal and the stable order holds.
    return ascending ? a < b : b < a;
  };
  if (columnSortKind(column) == SortKind::Numeric) {
    std::stable_sort(rows.begin(), rows.end(), [&](const auto& a, const auto& b) {
      return ordered(numberOf(a, column), numberOf(b, column));
    });
    return;
  }
  // Fold each text once rather than at every comparison.
  std::vector<std::pair<std::u32string, std::size_t>> keys;
  keys.reserve(rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // Each key pairs the folded text with the row's index, so the sorted keys give the new order
    // and each row is moved only once.
    keys.emplace_back(text::foldCase(textOf(rows[i], column)), i);
  }
  std::stable_sort(keys.begin(), keys.end(),
                   [&](const auto& a, const auto& b) { return ordered(a.first, b.first); });
  std::vector<FileListRow> sorted;
  sorted.reserve(rows.size());
  for (const auto& key : keys) sorted.push_back(std::move(rows[key.second]));
  rows = std::move(sorted);
}

}  // namespace quendrix::fsrecovery
