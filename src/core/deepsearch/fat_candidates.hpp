#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "storage/sector.hpp"

namespace quendrix::deepsearch {

enum class FatKind : std::uint8_t { Fat16, Fat32 };
std::string_view fatKindName(FatKind kind);  // "FAT16" or "FAT32"

// A FAT boot sector met by the Deep scan, with the volume it describes. Every sector number
// is absolute.
struct BootCandidate {
  storage::SectorNumber sector = 0;  // where the boot sector lies
  std::uint32_t spf = 0;
  std::uint32_t spc = 0;
  std::uint32_t rootSectors = 0;  // FAT16: root entries / 16; FAT32: 0
  std::uint64_t rootStart = 0;    // FAT16: first root sector; FAT32: root cluster
  std::uint32_t reserve = 0;
  std::uint64_t cluster0Start = 0;
  std::uint64_t firstFat = 0;
  std::uint64_t secondFat = 0;
  std::uint64_t endSector = 0;  // the boot sector plus the volume's sector count
  FatKind type = FatKind::Fat16;

  bool operator==(const BootCandidate&) const = default;
};

// A sector that begins a FAT directory cluster ("." then ".."). 40 bytes, so that a million
// of them take 40 MB.
struct DirCandidate {
  static constexpr std::uint32_t kUnassigned = 0;
  static constexpr std::uint32_t kNoFileSystem = 4294967295u;

  storage::SectorNumber sector = 0;
  std::uint64_t cluster0Start = 0;    // of its file system, once assigned
  std::uint32_t self = 0;             // "." entry: high word * 65536 + low word
  std::uint32_t parent = 0;           // ".." entry, the same way
  std::uint32_t owner = kUnassigned;  // number of its found file system, from 1
  std::uint32_t name = 0;             // 0: none; else 1 + index into the table's names
  std::uint16_t date = 0;
  std::uint16_t time = 0;

  bool operator==(const DirCandidate&) const = default;
};

// The boot sector at `at`, when bytes 510/511 are 0x55 0xAA and "32" stands at 0x55 (FAT32)
// or "16" at 0x39 (FAT16). FAT32 reads sectors per FAT and the root cluster as their full
// 32-bit fields. nullopt as well when the volume's sectors would not fit 64 bits, or sectors
// per cluster is 0, or cluster 0 would lie before sector 0.
std::optional<BootCandidate> fatBootCandidate(std::span<const std::byte> sector,
                                              storage::SectorNumber at);

// The directory cluster beginning at `at`: byte 0 ".", byte 1 blank, bytes 32 and 33 ".",
// byte 34 blank.
std::optional<DirCandidate> fatDirCandidate(std::span<const std::byte> sector,
                                            storage::SectorNumber at);

// The boot sectors found, in scan order.
class BootCandidateTable {
 public:
  void append(const BootCandidate& row) { rows_.push_back(row); }
  const std::vector<BootCandidate>& rows() const { return rows_; }
  std::size_t size() const { return rows_.size(); }
  bool empty() const { return rows_.empty(); }
  void clear() { rows_.clear(); }

 private:
  std::vector<BootCandidate> rows_;
};

// The directory clusters found, in scan order, as compact records; the few names they get
// from a root directory are kept aside.
class DirCandidateTable {
 public:
  void append(const DirCandidate& row) { rows_.push_back(row); }
  std::vector<DirCandidate>& rows() { return rows_; }
  const std::vector<DirCandidate>& rows() const { return rows_; }
  std::size_t size() const { return rows_.size(); }
  bool empty() const { return rows_.empty(); }
  void reserve(std::size_t n) { rows_.reserve(n); }

  void setName(DirCandidate& row, std::string name);
  // Empty when the row has no name.
  const std::string& nameOf(const DirCandidate& row) const;
  // Ascending on the owner, rows of one owner kept in order.
  void sortOnOwner();
  void clear();

 private:
  std::vector<DirCandidate> rows_;
  std::vector<std::string> names_;
};

}  // namespace quendrix::deepsearch
