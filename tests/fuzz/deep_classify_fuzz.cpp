// The Deep scan over hostile sectors: each 512-byte sector of the input is classified as a
// FAT boot sector or directory cluster, then the input, as a whole image, is scanned for FAT16
// and for NTFS (MFT records, index buffers, the index-entry step and the arranging), and
// every folder of the result is listed. Nothing may fault, read out of bounds or run without
// end.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <string>

#include "deepsearch/deep_listing.hpp"
#include "deepsearch/deep_search.hpp"
#include "fuzz/fuzz_support.hpp"
#include "support/memory_device.hpp"

using namespace quendrix;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 512 || size > (256u << 10)) return 0;
  const std::span<const std::byte> bytes(reinterpret_cast<const std::byte*>(data), size);
  for (std::size_t at = 0; at + 512 <= size; at += 512) {
    const auto sector = bytes.subspan(at, 512);
    if (const auto boot = deepsearch::fatBootCandidate(sector, at / 512)) {
      if (boot->spc == 0 || boot->firstFat < boot->sector) std::abort();
    }
    deepsearch::fatDirCandidate(sector, at / 512);
  }

  test::MemoryOpener opener;
  opener.set(std::string(reinterpret_cast<const char*>(data), size));
  const std::uint64_t sectors = size / 512;
  for (const char* type : {"FAT16", "NTFS"}) {
    fsrecovery::RecoveredItemModel model;
    deepsearch::DeepScanTables tables;
    fsrecovery::DirNameCounter dirNames;
    fuzz::FixedClock clock;
    fuzz::AbortingReporter reporter;
    NullProgressSink progress;
    deepsearch::DeepSearch search(opener, model, tables, dirNames, clock, reporter);
    const auto outcome = search.run({"image", 0, sectors - 1, type}, progress, {});
    if (outcome.result == deepsearch::DeepSearchOutcome::Result::Faulted) std::abort();
    auto volume = storage::Volume::open(opener, "image", 0, sectors);
    if (!volume) continue;
    deepsearch::DeepListing listing(*volume, outcome.params, tables.found, model, clock);
    model.tree().walk(fsrecovery::kNoItem, [&](fsrecovery::ItemId item, int) {
      listing.readChildren(item);
      listing.populate(item);
      return fsrecovery::WalkStep::Descend;
    });
  }
  return 0;
}
