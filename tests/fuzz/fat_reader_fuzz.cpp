// A FAT volume read from hostile bytes: validation (and the calculation when it fails), the
// lost-directory search, arranging, the chain walk and the listing of every folder found must
// end, stay in bounds and never fault, whatever the boot sector, FAT and directories say.
// Input: byte 0 picks FAT16 (even) or FAT32 (odd); bytes 1 and 2 give the volume's size in
// sectors (little-endian, at most 4096; the bytes past the input read as zeros); the rest is
// the volume from its boot sector on.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "diagnostics/error_guard.hpp"
#include "fsrecovery/basic_search.hpp"
#include "fsrecovery/fat_entry_parser.hpp"
#include "fsrecovery/fat_listing.hpp"
#include "fuzz/fuzz_support.hpp"
#include "support/memory_device.hpp"

using namespace quendrix;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  const bool fat32 = (data[0] & 1) != 0;
  const std::uint64_t sectors = std::min<std::uint64_t>(data[1] | (data[2] << 8), 4096);
  std::string image(reinterpret_cast<const char*>(data + 3), size - 3);
  const std::uint64_t count = std::max<std::uint64_t>(sectors, (image.size() + 511) / 512);

  // Every entry of the input as a directory, in both modes.
  const std::span<const std::byte> entries(reinterpret_cast<const std::byte*>(image.data()),
                                           image.size());
  for (auto mode : {fsrecovery::EntryMode::List, fsrecovery::EntryMode::Folder}) {
    fsrecovery::EntryParseOptions options;
    options.fat32 = fat32;
    options.mode = mode;
    options.volumeBytes = count * 512;
    for (std::size_t i = 0; i < entries.size() / 32; ++i) {
      const auto parsed = fsrecovery::parseEntry(entries, i, options);
      if (parsed.name.size() > 4 * 256 + 16) std::abort();
    }
  }

  test::MemoryOpener opener;
  opener.set(std::move(image));
  opener.size = count * 512;
  fsrecovery::RecoveredItemModel model;
  fsrecovery::DirNameCounter dirNames;
  fuzz::FixedClock clock;
  fuzz::AbortingReporter reporter;
  NullProgressSink progress;
  fsrecovery::BasicSearch search(opener, model, dirNames, clock, reporter);
  const auto outcome =
      search.run({"fuzz", 0, count, fat32 ? "FAT32" : "FAT16"}, progress, std::stop_token{});
  if (outcome.result != fsrecovery::BasicSearchOutcome::Result::Completed) return 0;

  auto volume = storage::Volume::open(opener, "fuzz", 0, count);
  if (!volume) return 0;
  fsrecovery::FatListing listing(*volume, outcome.params, model, clock);
  std::vector<fsrecovery::ItemId> items;
  model.tree().walk(fsrecovery::kNoItem, [&](fsrecovery::ItemId item, int) {
    items.push_back(item);
    return fsrecovery::WalkStep::Descend;
  });
  for (auto item : items) {
    const auto rows = listing.populate(item);
    if (rows.size() > count * 16 + items.size()) std::abort();
  }
  return 0;
}
