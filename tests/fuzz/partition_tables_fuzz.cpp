// The partition tables of a disk built from the input: the input's bytes from sector 0 on,
// zeros after them up to 64 MiB, so that tables may point at partitions the tail rule lets
// through. Lists the master boot record, the extended chain and the GPT, reads the GPT
// directly, and asks the dynamic-disk question.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "diagnostics/error_guard.hpp"
#include "storage/dynamic_disk.hpp"
#include "storage/gpt_reader.hpp"
#include "storage/partition_listing.hpp"
#include "support/memory_device.hpp"

namespace {

class NoReporter final : public quendrix::diagnostics::ErrorReporter {
 public:
  void report(const quendrix::diagnostics::ErrorIdentity&, const std::string&) override {
    // A fault inside the listing is a finding: the listing must not throw on any input.
    __builtin_trap();
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quendrix;
  constexpr std::uint64_t kDiskBytes = std::uint64_t{64} << 20;
  test::MemoryOpener opener;
  opener.set(std::string(reinterpret_cast<const char*>(data), size));
  opener.size = std::max<std::uint64_t>(kDiskBytes, size);
  const std::uint64_t total = opener.size / storage::kSectorSize;

  NoReporter reporter;
  for (bool parent : {true, false}) {
    storage::PartitionListOptions options;
    options.hasParentItem = parent;
    const auto listing = storage::listPartitions(opener, {"disk", 0, total, {}}, reporter, options);
    if (listing.table.count() > storage::DiskPartitionTable::kMaxPartitions) __builtin_trap();
    for (const auto& p : listing.table.entries()) {
      if (p.origin == storage::PartitionOrigin::Gpt && p.end <= p.start) __builtin_trap();
    }
  }
  storage::Volume disk(std::shared_ptr<storage::RawDevice>(opener.open("disk")), 0, total);
  if (const auto gpt = storage::readGpt(disk)) {
    if (gpt->entries.size() != gpt->header.entryCount) __builtin_trap();
  }
  storage::holdsDynamicDiskPartition(opener, "disk");
  return 0;
}
