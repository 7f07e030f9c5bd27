/*
 * Converts NTFS entry rows to and from their six text cells and keeps the table's sorted-on-parent
 * mark, so lookups by parent sort at most once after appends and then binary-search.
 */
#include "fsrecovery/ntfs_entry_table.hpp"

#include <algorithm>
#include <charconv>

namespace quendrix::fsrecovery {

namespace {

// The whole text must be a number: empty text, trailing characters, a minus sign or overflow all
// give nullopt.
template <typename T>
std::optional<T> number(std::string_view text) {
  T value{};
  const auto* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc() || ptr != end) return std::nullopt;
  return value;
}

}  // namespace

std::array<std::string, 6> NtfsEntryRow::cells() const {
  std::array<std::string, 6> cells;
  std::size_t column = 0;
  visitCells([&](std::string_view text) { cells[column++] = text; });
  return cells;
}

std::optional<NtfsEntryRow> NtfsEntryRow::fromCells(const std::array<std::string, 6>& cells) {
  auto copy = cells;
  return fromCells(std::move(copy));
}

// Example: "12|34|5678|" gives parent 12, record 34, sector 5678; "12|5678" gives no record. A
// fourth number rejects the row.
std::optional<NtfsEntryRow> NtfsEntryRow::fromCells(std::array<std::string, 6>&& cells) {
  // The key holds two or three numbers, each followed by "|" (the last "|" may be missing).
  std::array<std::string_view, 3> parts;
  std::size_t count = 0;
  std::string_view key = cells[0];
  while (!key.empty()) {
    if (count == parts.size()) return std::nullopt;
    const auto bar = key.find('|');
    parts[count++] = key.substr(0, bar);
    if (bar == std::string_view::npos) break;
    key.remove_prefix(bar + 1);
  }
  if (count < 2) return std::nullopt;
  NtfsEntryRow row;
  // Column 5 gives the parent; when it is empty, the first number of the key does.
  const auto parent = number<std::uint32_t>(cells[5].empty() ? parts[0] : cells[5]);
  const auto sector = number<std::uint64_t>(parts[count - 1]);
  if (!parent || !sector) return std::nullopt;
  row.parent = *parent;
  row.sector = *sector;
  if (count == 3) {
    row.record = number<std::uint64_t>(parts[1]);
    if (!row.record) return std::nullopt;
  }
  if (!cells[2].empty()) row.size = number<std::uint64_t>(cells[2]);
  if (!cells[3].empty()) row.created = number<std::uint64_t>(cells[3]);
  // Any text other than "1" means no index entry. The deleted flag is not among the cells and
  // stays false.
  row.indexEntry = cells[4] == "1";
  row.name = std::move(cells[1]);
  return row;
}

void NtfsEntryTable::append(NtfsEntryRow row) {
  // Appending a parent smaller than the last one clears the mark; appends in ascending parent
  // order keep it.
  if (!rows_.empty() && row.parent < rows_.back().parent) sorted_ = false;
  rows_.push_back(std::move(row));
}

void NtfsEntryTable::sortOnParent() {
  if (sorted_) return;
  std::stable_sort(rows_.begin(), rows_.end(),
                   [](const auto& a, const auto& b) { return a.parent < b.parent; });
  sorted_ = true;
}

std::span<const NtfsEntryRow> NtfsEntryTable::rowsOfParent(std::uint32_t parent) {
  sortOnParent();
  // equal_range calls the comparator with the row on either side, so both argument orders are
  // handled.
  const auto [lo, hi] =
      std::equal_range(rows_.begin(), rows_.end(), parent, [](const auto& a, const auto& b) {
        if constexpr (std::is_same_v<std::decay_t<decltype(a)>, NtfsEntryRow>) {
          return a.parent < b;
        } else {
          return a < b.parent;
        }
      });
  return {lo, hi};
}

void NtfsEntryTable::clear() {
  rows_.clear();
  // An empty table counts as sorted.
  sorted_ = true;
  fileEntryCounter_ = 0;
}

}  // namespace quendrix::fsrecovery
