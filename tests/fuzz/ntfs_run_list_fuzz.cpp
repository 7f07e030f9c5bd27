// One MFT record from hostile bytes, as file extraction reads it: the data-attribute search,
// the run list, and the whole extraction into memory from a small volume that holds the
// record. Nothing may fault, read out of bounds, write past the file's size or run without
// end, whatever the runs say (huge counts, offsets past the volume, sparse runs).
// Input: the record (1 KiB used; the first 4 bytes are replaced by "FILE" for the extraction
// when they are not "INDX"); the file's size is taken from bytes 0x3F0 to 0x3F3, below 16 MiB.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "fsrecovery/ntfs_record.hpp"
#include "saving/ntfs_data_attribute.hpp"
#include "saving/ntfs_file_extractor.hpp"
#include "saving/run_list.hpp"
#include "storage/volume.hpp"
#include "support/memory_device.hpp"
#include "support/memory_file_target.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quendrix;
  if (size == 0 || size > 1 << 16) return 0;
  const auto* bytes = reinterpret_cast<const std::byte*>(data);

  for (std::size_t recordSize : {std::size_t{1024}, std::size_t{4096}}) {
    std::vector<std::byte> record(recordSize);
    std::memcpy(record.data(), bytes, std::min(size, recordSize));
    fsrecovery::applyFixup(record);
    const auto found = saving::findDataAttribute(record);
    if (found.kind != saving::NtfsDataAttribute::Kind::None && found.offset >= record.size()) {
      std::abort();
    }
    const auto runs = saving::decodeRunList(record, found.offset);
    if (runs.size() > record.size()) std::abort();
  }

  // A volume of 256 sectors, 1 sector per cluster, with the record at sector 16.
  constexpr std::uint64_t kSectors = 256;
  std::string image(kSectors * 512, '\x5A');
  std::memcpy(image.data() + 16 * 512, data, std::min<std::size_t>(size, 1024));
  if (std::memcmp(image.data() + 16 * 512, "INDX", 4) != 0) {
    std::memcpy(image.data() + 16 * 512, "FILE", 4);
  }
  std::uint32_t fileSize = 0;
  std::memcpy(&fileSize, image.data() + 16 * 512 + 0x3F0, 4);
  fileSize %= 16u << 20;

  test::MemoryOpener opener;
  opener.set(std::move(image));
  storage::Volume volume(opener.open("image"), 0, kSectors);
  fsrecovery::VolumeParams params;
  params.spc = 1;
  params.mftRecordSize = 2;
  params.mftStart = 16;
  params.fileSystemType = "NTFS";
  params.lastSector = kSectors - 1;
  params.sizeInBytes = kSectors * 512;
  saving::NtfsFileExtractor extractor(volume, params);
  fsrecovery::FileListRow row;
  row.name = "fuzz";
  row.size = fileSize;
  row.selfCluster = 16;
  test::MemoryFileTarget target;
  extractor.extract(row, target, {});
  if (target.bytes.size() > fileSize) std::abort();
  return 0;
}
