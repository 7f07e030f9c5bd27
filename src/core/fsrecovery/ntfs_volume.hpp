#pragma once

#include <cstdint>
#include <optional>
#include <stop_token>
#include <vector>

#include "fsrecovery/volume_params.hpp"
#include "storage/ntfs_boot_sector.hpp"
#include "storage/sector.hpp"
#include "storage/volume.hpp"

namespace quendrix::fsrecovery {

// The geometry an NTFS boot sector gives, in absolute sectors.
struct NtfsGeometry {
  std::uint32_t spc = 0;
  std::uint64_t mftStart = 0;
  std::uint64_t mftMirrorStart = 0;
  std::uint32_t recordSectors = 0;
  std::uint32_t indexSectors = 0;
};

// The geometry of a boot sector of the volume starting at `firstSector`, or nullopt when
// sectors per cluster is not a power of two up to 128 or the record size is not 2, 4, 6 or
// 8 sectors (0xF6, 1024 bytes, and the other negative powers of two from 1 KiB to 4 KiB
// included). The MFT and mirror cluster fields are taken whole, all 64 bits; a start that
// does not fit 64 bits is 0.
std::optional<NtfsGeometry> ntfsGeometry(const storage::NtfsBootSector& boot,
                                         storage::SectorNumber firstSector);

enum class NtfsValidation {
  Valid,
  NoBootSector,  // neither the first nor the last sector ends with 0x55 0xAA
  Invalid,       // a boot sector was read but no usable geometry or MFT was found
};

// Validates an NTFS volume and fills the NTFS fields of `params` (which carries the chosen
// volume): the boot sector, or the backup at the volume's last sector when the first lacks
// its signature or breaks the cluster or record-size rules; then the MFT and its mirror must
// begin "FILE", each retried from the backup; a start that fails stays 0. Valid when either
// start is nonzero.
NtfsValidation validateNtfsVolume(storage::Volume& volume, VolumeParams& params);

// Where the MFT lies on disk, in absolute sectors, in VCN order.
struct MftFragment {
  std::uint64_t start = 0;
  std::uint64_t length = 0;
  bool operator==(const MftFragment&) const = default;
};

class MftFragmentList {
 public:
  // No more fragments than this are kept.
  static constexpr std::size_t kMaxFragments = 65535;

  // Appends a fragment; false once the list is full.
  bool append(MftFragment fragment);
  const std::vector<MftFragment>& fragments() const { return fragments_; }
  std::uint64_t totalSectors() const { return total_; }
  std::size_t size() const { return fragments_.size(); }
  bool empty() const { return fragments_.empty(); }
  void clear();

  // The absolute sector of MFT record n, records being recordSectors apart; nullopt when the
  // fragments do not reach it.
  std::optional<std::uint64_t> sectorOfRecord(std::uint64_t n, std::uint32_t recordSectors) const;

 private:
  std::vector<MftFragment> fragments_;
  std::uint64_t total_ = 0;
};

// Reads record 0 ($MFT) at the MFT start (or at the mirror when the MFT start is 0 or holds
// no FILE record) and turns the runs of its $DATA into fragments; an attribute list in the
// record adds the $DATA runs of the records it names. Runs are cut at the volume's end,
// sparse runs dropped, and the fragments stop once they cover as many sectors as the volume
// has, so a hostile run list cannot make the scan longer than one pass over the volume.
MftFragmentList buildMftFragments(storage::Volume& volume, const VolumeParams& params,
                                  std::stop_token stop = {});

// Reads the FILE record at an absolute sector and fixes it up; nullopt when it cannot be read
// or does not begin "FILE".
std::optional<std::vector<std::byte>> readFileRecord(storage::Volume& volume,
                                                     const VolumeParams& params,
                                                     std::uint64_t absoluteSector);

}  // namespace quendrix::fsrecovery
