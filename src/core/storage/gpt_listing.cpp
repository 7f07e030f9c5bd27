#include "storage/gpt_listing.hpp"

#include "storage/boot_sector_recognition.hpp"
#include "storage/gpt_reader.hpp"

namespace quendrix::storage {

void listGptPartitions(Volume& disk, DiskPartitionTable& table) {
  const auto gpt = readGpt(disk);
  if (!gpt) return;
  for (const GptEntry& entry : gpt->entries) {
    if (entry.typeGuid == kMicrosoftReservedType) continue;
    if (entry.lastLba == 0) return;
    if (!entry.hasSaneExtent()) continue;
    const auto boot = disk.sector(entry.firstLba);
    if (!boot) continue;
    const auto kind = kindOf(recognizeBootSector(*boot, false));
    if (!kind) continue;
    // The entry holds its last sector; the table keeps the sector after it as the end.
    if (!table.add(typeName(*kind), entry.firstLba, entry.lastLba + 1, PartitionOrigin::Gpt)) {
      return;
    }
  }
}

}  // namespace quendrix::storage
