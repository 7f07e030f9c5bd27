#pragma once

#include <array>
#include <charconv>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quendrix::fsrecovery {

// One NTFS file: a non-directory MFT record (Basic Search, Deep Search) or an entry of an
// index buffer (Deep Search). Its six columns are what the listing, the count, saving and the
// recovery log read:
//   0 key      "parent|record|sector|" for an MFT record found by its record number,
//              "parent|sector|" for one found without it and for an index entry;
//   1 name
//   2 size     decimal bytes; empty until known (saving fills it for Deep Search rows)
//   3 time     the creation FILETIME as a decimal number
//   4 index    "1" for an index-buffer entry, empty otherwise
//   5 parent   the parent record number
// The deleted flag is kept beside the columns.
struct NtfsEntryRow {
  std::uint32_t parent = 0;
  std::optional<std::uint64_t> record{};  // the MFT record number, when known
  std::uint64_t sector = 0;               // absolute sector of the record or index buffer
  std::string name{};
  std::optional<std::uint64_t> size{};
  std::optional<std::uint64_t> created{};
  bool indexEntry = false;
  bool deleted = false;  // the record is not in use

  static constexpr std::array<std::string_view, 6> kColumns{"Key",  "Name",  "Size",
                                                            "Time", "Index", "Parent"};
  std::array<std::string, 6> cells() const;
  // The six cells in column order, each handed to `cell` as text that lives for that call only.
  template <typename CellSink>
  void visitCells(CellSink&& cell) const;
  // A row from its six texts (a loaded recovery log); nullopt when the key or the parent is
  // not a number.
  static std::optional<NtfsEntryRow> fromCells(const std::array<std::string, 6>& cells);
  static std::optional<NtfsEntryRow> fromCells(std::array<std::string, 6>&& cells);

  bool operator==(const NtfsEntryRow&) const = default;
};

template <typename CellSink>
void NtfsEntryRow::visitCells(CellSink&& cell) const {
  // Three numbers of at most 20 digits, each followed by "|".
  char text[3 * 21];
  const auto decimal = [](char* at, std::uint64_t value) {
    return std::to_chars(at, at + 20, value).ptr;
  };
  char* end = decimal(text, parent);
  *end++ = '|';
  if (record) {
    end = decimal(end, *record);
    *end++ = '|';
  }
  end = decimal(end, sector);
  *end++ = '|';
  cell(std::string_view(text, static_cast<std::size_t>(end - text)));
  cell(std::string_view(name));
  for (const auto& number : {size, created}) {
    end = number ? decimal(text, *number) : text;
    cell(std::string_view(text, static_cast<std::size_t>(end - text)));
  }
  cell(indexEntry ? std::string_view("1") : std::string_view());
  end = decimal(text, parent);
  cell(std::string_view(text, static_cast<std::size_t>(end - text)));
}

// The NTFS files of the volume, in the order they were found. Lookups by parent sort the
// table once on the parent (stable); appending clears that mark.
class NtfsEntryTable {
 public:
  void append(NtfsEntryRow row);
  void reserve(std::size_t rows) { rows_.reserve(rows); }
  // Ascending on the parent number, rows with equal parents kept in order.
  void sortOnParent();
  bool sortedOnParent() const { return sorted_; }
  // The rows whose parent is `parent` (binary search; sorts first when needed).
  std::span<const NtfsEntryRow> rowsOfParent(std::uint32_t parent);

  const std::vector<NtfsEntryRow>& rows() const { return rows_; }
  std::vector<NtfsEntryRow>& rows() { return rows_; }
  std::size_t size() const { return rows_.size(); }
  bool empty() const { return rows_.empty(); }
  void clear();

  // The file-entry counter the recovery log keeps beside the table.
  std::uint32_t fileEntryCounter() const { return fileEntryCounter_; }
  void setFileEntryCounter(std::uint32_t n) { fileEntryCounter_ = n; }

 private:
  std::vector<NtfsEntryRow> rows_;
  bool sorted_ = true;
  std::uint32_t fileEntryCounter_ = 0;
};

}  // namespace quendrix::fsrecovery
