#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <stop_token>
#include <string_view>
#include <vector>

#include "fsrecovery/dir_name_counter.hpp"
#include "fsrecovery/local_clock.hpp"
#include "fsrecovery/recovered_item_model.hpp"
#include "progress_sink.hpp"
#include "storage/sector.hpp"
#include "storage/volume.hpp"

namespace quendrix::deepsearch {

inline constexpr std::string_view kAssigningText = "Assigning MFT numbers...";

// One index buffer met by the scan.
struct IndexBufferRow {
  storage::SectorNumber sector = 0;
  std::uint32_t directory = 0;  // record number of the directory it indexes
  std::uint32_t vcn = 0;
  bool operator==(const IndexBufferRow&) const = default;
};
using IndexBufferTable = std::vector<IndexBufferRow>;

// Where the NTFS volume of the scanned records starts and its cluster size.
struct NtfsVolumeOrigin {
  storage::SectorNumber start = 0;
  std::uint32_t spc = 8;
  // True when worked out from the two copies of the $MFT record (in the MFT and in $MFTMirr)
  // and the clusters their data runs name; false when taken as the range's first sector with
  // 8 sectors per cluster.
  bool derived = false;
};

// The NTFS side of the Deep scan: examines sectors for MFT records and index buffers, fills
// the model (folders, the NTFS entry table) and the index-buffer table, and afterwards runs
// the index-entry step and arranges the folders. `volume` starts at sector 0 of the scanned
// device and serves the records and buffers that reach past a scanned block.
class NtfsDeepScan {
 public:
  NtfsDeepScan(storage::Volume& volume, fsrecovery::RecoveredItemModel& model,
               IndexBufferTable& buffers, const fsrecovery::LocalDateTime& scanStart);

  // Examines the sector at `at`; `bytes` runs from that sector to the end of its block.
  void examine(std::span<const std::byte> bytes, storage::SectorNumber at);

  // After the scan: "QVX_Miscellaneous", the index entries, the arranging of the folders with
  // "DIR%llu" folders under "QVX_Miscellaneous" for the files whose folder was not found.
  // `rangeBytes` is the scanned range's size; entries claiming as much or more are left out.
  void finish(std::uint64_t rangeBytes, fsrecovery::DirNameCounter& dirNames,
              ProgressSink& progress, std::stop_token stop);

  NtfsVolumeOrigin origin(storage::SectorNumber rangeFirst) const;

  std::uint64_t recordsFound() const { return records_; }

 private:
  void record(std::span<std::byte> bytes, storage::SectorNumber at);
  void directory(std::span<const std::byte> bytes, storage::SectorNumber at);
  void indexBuffer(std::span<const std::byte> bytes, storage::SectorNumber at);
  // The bytes of `count` bytes at `at`: from the block when it holds them, else read.
  bool fetch(std::span<const std::byte> block, storage::SectorNumber at, std::size_t count,
             std::vector<std::byte>& out);
  void indexEntries(std::uint64_t rangeBytes, std::stop_token stop);
  std::string synthetic() { return "DIR" + std::to_string(++counter_); }

  storage::Volume& volume_;
  fsrecovery::RecoveredItemModel& model_;
  IndexBufferTable& buffers_;
  const fsrecovery::LocalDateTime& scanStart_;
  std::uint64_t records_ = 0;
  std::uint64_t counter_ = 0;
  std::vector<std::byte> scratch_;
  // The copies of record 0 ($MFT) met, with the cluster its data begins at, and the cluster
  // of $MFTMirr's data.
  std::vector<storage::SectorNumber> mftCopies_;
  std::optional<std::uint64_t> mftLcn_;
  std::optional<std::uint64_t> mirrorLcn_;
};

}  // namespace quendrix::deepsearch
