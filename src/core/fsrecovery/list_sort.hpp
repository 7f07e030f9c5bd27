#pragma once

#include <vector>

#include "fsrecovery/file_list_row.hpp"

namespace quendrix::fsrecovery {

enum class SortKind { Text, Numeric };

// How a header click sorts a column: Size and the hidden number columns as numbers, the
// others as text.
SortKind columnSortKind(ListColumn column);

// Sorts the rows on one column: text without regard to case, numbers by value. Rows that
// compare equal keep their order.
void sortListRows(std::vector<FileListRow>& rows, ListColumn column, bool ascending);

}  // namespace quendrix::fsrecovery
