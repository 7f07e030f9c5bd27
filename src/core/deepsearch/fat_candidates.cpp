/*
 * Recognizes FAT boot sectors and directory-cluster starts in raw sectors and turns them into
 * compact candidate records, with every sum of sector numbers checked for 64-bit wrap. Directory
 * names live in a side vector that rows reference by 1-based index, so sorting rows keeps each
 * name attached.
 */
#include "deepsearch/fat_candidates.hpp"

#include <algorithm>
#include <limits>

#include "storage/little_endian.hpp"

namespace quendrix::deepsearch {

namespace {

using storage::u16Or0;
using storage::u32Or0;
using storage::u8Or0;

bool byteIs(std::span<const std::byte> s, std::size_t at, char c) {
  return at < s.size() && s[at] == static_cast<std::byte>(c);
}

constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();

// a + b, or nullopt when it would wrap.
std::optional<std::uint64_t> add(std::uint64_t a, std::uint64_t b) {
  if (a > kMax - b) return std::nullopt;
  return a + b;
}

}  // namespace

std::string_view fatKindName(FatKind kind) {
  return kind == FatKind::Fat32 ? "FAT32" : "FAT16";
}

std::optional<BootCandidate> fatBootCandidate(std::span<const std::byte> sector,
                                              storage::SectorNumber at) {
  if (sector.size() < storage::kSectorSize) return std::nullopt;
  if (sector[510] != std::byte{0x55} || sector[511] != std::byte{0xAA}) return std::nullopt;
  // FAT32 is tested first, so a sector carrying both markers counts as FAT32.
  const bool fat32 = byteIs(sector, 0x55, '3') && byteIs(sector, 0x56, '2');
  const bool fat16 = !fat32 && byteIs(sector, 0x39, '1') && byteIs(sector, 0x3A, '6');
  if (!fat32 && !fat16) return std::nullopt;

  BootCandidate b;
  b.sector = at;
  b.type = fat32 ? FatKind::Fat32 : FatKind::Fat16;
  b.spc = u8Or0(sector, 0x0D);
  b.reserve = u16Or0(sector, 0x0E);
  if (b.spc == 0) return std::nullopt;
  b.spf = fat32 ? u32Or0(sector, 0x24) : u16Or0(sector, 0x16);
  // Root entries are 32 bytes, 16 to a sector; the division truncates.
  b.rootSectors = fat32 ? 0 : u16Or0(sector, 0x11) / 16u;
  const auto firstFat = add(at, b.reserve);
  if (!firstFat) return std::nullopt;
  const auto secondFat = add(*firstFat, b.spf);
  // Two FAT copies are assumed: data starts after reserve + 2 x SPF + root sectors.
  const auto afterFats = secondFat ? add(*secondFat, b.spf) : std::nullopt;
  const auto dataStart = afterFats ? add(*afterFats, b.rootSectors) : std::nullopt;
  const auto end = add(at, u32Or0(sector, 0x20));
  if (!dataStart || !end) return std::nullopt;
  const std::uint64_t twoClusters = 2ull * b.spc;
  if (*dataStart < twoClusters) return std::nullopt;
  b.firstFat = *firstFat;
  b.secondFat = *secondFat;
  b.rootStart = fat32 ? u32Or0(sector, 0x2C) : *afterFats;
  // Data begins at cluster 2, hence two clusters back. Example: at 63, reserve 1, SPF 250, 512
  // root entries, SPC 32: FATs at 64 and 314, root at 564, data at 596, Cluster0Start 532.
  b.cluster0Start = *dataStart - twoClusters;
  b.endSector = *end;
  return b;
}

std::optional<DirCandidate> fatDirCandidate(std::span<const std::byte> sector,
                                            storage::SectorNumber at) {
  if (sector.size() < storage::kSectorSize) return std::nullopt;
  if (!byteIs(sector, 0, '.') || !byteIs(sector, 1, ' ') || !byteIs(sector, 32, '.') ||
      !byteIs(sector, 33, '.') || !byteIs(sector, 34, ' ')) {
    return std::nullopt;
  }
  DirCandidate d;
  d.sector = at;
  // Offsets 20 and 26 hold the high and low cluster words of the "." entry; 52 and 58 are the same
  // words of the ".." entry 32 bytes on.
  d.self = (std::uint32_t{u16Or0(sector, 20)} << 16) | u16Or0(sector, 26);
  d.parent = (std::uint32_t{u16Or0(sector, 52)} << 16) | u16Or0(sector, 58);
  d.date = u16Or0(sector, 24);
  d.time = u16Or0(sector, 22);
  return d;
}

void DirCandidateTable::setName(DirCandidate& row, std::string name) {
  // A nonzero name is taken to index this table's names, so the old name is replaced in place.
  if (row.name != 0) {
    names_[row.name - 1] = std::move(name);
    return;
  }
  names_.push_back(std::move(name));
  row.name = static_cast<std::uint32_t>(names_.size());
}

const std::string& DirCandidateTable::nameOf(const DirCandidate& row) const {
  static const std::string kNone;
  if (row.name == 0 || row.name > names_.size()) return kNone;
  return names_[row.name - 1];
}

void DirCandidateTable::sortOnOwner() {
  // Unassigned rows (0) come first and kNoFileSystem rows last.
  std::stable_sort(rows_.begin(), rows_.end(),
                   [](const DirCandidate& a, const DirCandidate& b) { return a.owner < b.owner; });
}

void DirCandidateTable::clear() {
  rows_.clear();
  rows_.shrink_to_fit();
  names_.clear();
}

}  // namespace quendrix::deepsearch
