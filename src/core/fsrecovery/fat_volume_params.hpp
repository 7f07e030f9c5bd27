#pragma once

#include <cstdint>
#include <stop_token>
#include <string>

#include "fsrecovery/volume_params.hpp"
#include "progress_sink.hpp"
#include "storage/raw_device.hpp"
#include "storage/sector.hpp"
#include "storage/volume.hpp"

namespace quendrix::fsrecovery {

// The parameters of a volume as chosen, before its boot sector is read: the last sector is
// the volume's last one (inclusive).
VolumeParams chosenVolumeParams(std::string devicePath, storage::SectorNumber firstSector,
                                std::uint64_t sectorCount, std::string fileSystemType);

// Reads the boot sector of a FAT16 or FAT32 volume and fills the FAT fields of `params`
// (which carries the chosen volume). FAT16: the boot sector must end with 0x55 0xAA and the
// second FAT begin with 0xF8. FAT32: the backup boot sector at S + 6 stands in for a primary
// without the signature, and its fields are tried when the second FAT does not begin with
// 0xF8. Sectors per cluster must be a power of two up to 128. False when the volume cannot be
// validated; `params` then keeps the chosen volume only.
bool validateFatVolume(storage::Volume& volume, VolumeParams& params);

// The fallback when validation fails: finds the reserved sectors by the FAT's first bytes,
// then scans the volume for directory sectors until two of them agree on sectors per
// cluster, cluster 0 and the FAT size. Shows "Calculating Partition Params: " and the
// current sector. False when no pair agrees, the scan is stopped or the device cannot be
// opened.
bool calculateFatVolumeParams(storage::RawDeviceOpener& opener, storage::Volume& volume,
                              VolumeParams& params, ProgressSink& progress, std::stop_token stop);

}  // namespace quendrix::fsrecovery
