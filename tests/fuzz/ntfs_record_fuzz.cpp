// NTFS records read from hostile bytes: the fix-up, the attribute walk, names, data sizes and
// run lists of a single record, then a whole Basic Search over a small volume whose MFT is
// the input (record 0's runs and attribute list, every record's attributes), and its listing.
// Nothing may fault, read out of bounds or run without end.
// Input: the MFT from record 0 on, 1 KiB per record; a made-up boot sector puts it at
// cluster 16 of a volume of 1 sector per cluster, sized to hold it and then some.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "diagnostics/error_guard.hpp"
#include "fsrecovery/basic_search.hpp"
#include "fsrecovery/ntfs_listing.hpp"
#include "fsrecovery/ntfs_record.hpp"
#include "fuzz/fuzz_support.hpp"
#include "support/memory_device.hpp"

namespace {

using namespace quendrix;

void parseRecord(std::vector<std::byte> record) {
  fsrecovery::applyFixup(record);
  fsrecovery::forEachAttribute(record, [&](const fsrecovery::NtfsAttribute& a) {
    if (a.bytes.data() < record.data() ||
        a.bytes.data() + a.bytes.size() > record.data() + record.size()) {
      std::abort();
    }
    if (a.nonResident) {
      const auto runs = fsrecovery::decodeDataRuns(a.runs);
      if (runs.size() > a.runs.size()) std::abort();
    }
    return true;
  });
  fsrecovery::preferredFileName(record);
  fsrecovery::unnamedDataSize(record);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > 1 << 20) return 0;
  const auto* bytes = reinterpret_cast<const std::byte*>(data);
  for (std::size_t recordSize : {std::size_t{1024}, std::size_t{4096}}) {
    std::vector<std::byte> record(recordSize);
    std::memcpy(record.data(), bytes, std::min(size, recordSize));
    parseRecord(std::move(record));
  }
  fsrecovery::decodeDataRuns({bytes, size});

  constexpr std::uint64_t kMftSector = 16;
  const std::uint64_t sectors = std::min<std::uint64_t>(kMftSector + (size + 511) / 512 + 64, 8192);
  std::string image(sectors * 512, '\0');
  const char boot[] = "\xEB\x52\x90NTFS    ";
  std::memcpy(image.data(), boot, sizeof boot - 1);
  image[0x0B] = 0;
  image[0x0C] = 2;
  image[0x0D] = 1;
  image[0x30] = static_cast<char>(kMftSector);
  image[0x40] = static_cast<char>(0xF6);
  image[0x44] = static_cast<char>(0xF4);
  image[0x1FE] = '\x55';
  image[0x1FF] = '\xAA';
  std::memcpy(image.data() + kMftSector * 512, data,
              std::min<std::size_t>(size, image.size() - kMftSector * 512));

  test::MemoryOpener opener;
  opener.set(std::move(image));
  fsrecovery::RecoveredItemModel model;
  fsrecovery::DirNameCounter dirNames;
  fuzz::FixedClock clock;
  fuzz::AbortingReporter reporter;
  NullProgressSink progress;
  fsrecovery::BasicSearch search(opener, model, dirNames, clock, reporter);
  const auto outcome = search.run({"image", 0, sectors, "NTFS"}, progress, {});
  if (outcome.result == fsrecovery::BasicSearchOutcome::Result::Faulted) std::abort();
  fsrecovery::NtfsListing listing(model, clock);
  model.tree().walk(fsrecovery::kNoItem, [&](fsrecovery::ItemId item, int) {
    listing.populate(item);
    return fsrecovery::WalkStep::Descend;
  });
  return 0;
}
