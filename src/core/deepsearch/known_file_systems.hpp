#pragma once

#include <cstddef>
#include <map>
#include <set>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>

#include "deepsearch/boot_sector_candidate.hpp"

namespace quendrix::deepsearch {

// The file systems a search already knows, with the boot sector each starts with. A
// candidate is not new when one of the same type starts where it starts: one boot sector is
// one file system, whatever end the table and the boot sector give it (an NTFS volume counts
// one sector less than its partition, whose last sector holds the backup boot sector; a FAT
// volume may be rounded down). Nor is it new when it is a backup copy of one: the same
// sector again inside it or at its end (FAT32 keeps one at sector 6, NTFS after its last).
//
// Both questions are answered from indexes, in logarithmic time, however many file systems
// a hostile source makes the search find.
class KnownFileSystems {
 public:
  void add(const BootSectorCandidate& known, std::span<const std::byte> bootSector);
  bool covers(const BootSectorCandidate& candidate, std::span<const std::byte> bootSector) const;

 private:
  // The known starts, by type.
  std::set<std::pair<storage::FileSystemKind, storage::SectorNumber>> starts_;
  // By type and boot sector bytes: the union of the known (start, end] ranges, as disjoint
  // ranges keyed by their start.
  std::unordered_map<std::string, std::map<storage::SectorNumber, storage::SectorNumber>> ranges_;
};

}  // namespace quendrix::deepsearch
