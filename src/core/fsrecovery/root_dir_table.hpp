#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace quendrix::fsrecovery {

// One folder entry of the FAT root directory. The table's "attr" and "Parent" columns are
// never filled; `deleted` is carried beside the columns so a folder placed from its root
// entry can show that its entry is deleted.
struct RootDirRow {
  std::uint32_t self = 0;  // first cluster
  std::string name{};
  std::uint16_t date = 0;
  std::uint16_t time = 0;
  std::uint64_t sector = 0;  // the directory sector holding the entry
  bool deleted = false;

  static constexpr std::array<std::string_view, 7> kColumns{"self", "Name", "attr",  "Parent",
                                                            "Date", "Time", "Sector"};
  std::array<std::string, 7> cells() const;

  bool operator==(const RootDirRow&) const = default;
};

// The folder entries of the root directory, in directory order.
class RootDirTable {
 public:
  void append(RootDirRow row);
  // Removes and returns the first row, in order, with this self reference.
  std::optional<RootDirRow> takeBySelf(std::uint32_t self);
  // The rows not taken, in order.
  std::vector<RootDirRow> rows() const;
  std::size_t size() const { return live_; }
  bool empty() const { return live_ == 0; }
  void clear();

 private:
  std::vector<std::optional<RootDirRow>> rows_;
  std::unordered_map<std::uint32_t, std::vector<std::size_t>> bySelf_;
  std::size_t live_ = 0;
};

}  // namespace quendrix::fsrecovery
