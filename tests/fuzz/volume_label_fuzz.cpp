// The input as a boot sector whose label is read, and, fixed up, as the $Volume record whose
// $VOLUME_NAME is read; the input's first byte picks FAT16 or FAT32.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "fsrecovery/ntfs_record.hpp"
#include "fsrecovery/volume_label.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quendrix;
  const auto input = std::as_bytes(std::span(data, size));
  const bool fat32 = size > 0 && (data[0] & 1) != 0;
  const auto label = fsrecovery::fatBootLabel(input, fat32);
  if (label.size() > 11) __builtin_trap();
  std::vector<std::byte> record(input.begin(), input.end());
  fsrecovery::applyFixup(record);
  fsrecovery::ntfsVolumeName(record);
  return 0;
}
