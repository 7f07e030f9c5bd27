#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quendrix::fsrecovery {

// One found folder that is not in the tree yet. Optional fields are left empty by the
// readers that do not know them (NTFS fills only the name, references and deleted flag);
// their cells are then empty texts and arranging takes them as 0.
struct PendingFolderRow {
  std::string name{};
  std::optional<std::uint64_t> sector{};  // where the "." entry or MFT record was found
  std::uint32_t self = 0;
  std::uint32_t parent = 0;
  std::optional<std::uint64_t> date{};
  std::optional<std::uint64_t> time{};
  std::optional<std::uint64_t> size{};
  std::optional<std::uint32_t> attr{};
  std::optional<std::uint32_t> sysId{};  // FAT16 only
  bool deleted = false;
  std::optional<std::uint64_t> cluster0Start{};  // Deep Search only

  static constexpr std::array<std::string_view, 12> kColumns{
      "Name", "sector", "self",  "parent", "date",    "time",
      "size", "attr",   "sysID", "type",   "Deleted", "Cluster0Start"};
  // The row as the texts of its columns, in column order; "type" is always "FOLDER".
  std::array<std::string, 12> cells() const;

  bool operator==(const PendingFolderRow&) const = default;
};

// The found folders waiting for their parent, in the order they were found.
class PendingFolderTable {
 public:
  void append(PendingFolderRow row) { rows_.push_back(std::move(row)); }
  // Ascending on "parent"; rows with equal parents keep their order.
  void sortOnParent();
  // Ascending on "self" (NTFS post-processing); equal selves keep their order.
  void sortOnSelf();
  // After sortOnSelf(): whether a row has this self reference (binary search).
  bool containsSelfSorted(std::uint32_t self) const;

  std::vector<PendingFolderRow>& rows() { return rows_; }
  const std::vector<PendingFolderRow>& rows() const { return rows_; }
  std::size_t size() const { return rows_.size(); }
  bool empty() const { return rows_.empty(); }
  void clear() { rows_.clear(); }

 private:
  std::vector<PendingFolderRow> rows_;
};

}  // namespace quendrix::fsrecovery
