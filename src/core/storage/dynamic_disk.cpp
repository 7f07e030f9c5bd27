/*
 * Tells whether a disk holds a dynamic-disk partition. An MBR entry of the kMbrDynamic type
 * answers at once, and only a protective MBR leads on to reading the GPT for an entry of the
 * dynamic data type.
 */
#include "storage/dynamic_disk.hpp"

#include <algorithm>
#include <array>

#include "storage/boot_record.hpp"
#include "storage/gpt_reader.hpp"
#include "storage/volume.hpp"

namespace quendrix::storage {
namespace {

constexpr std::uint8_t kMbrDynamic = 0x42;
constexpr std::uint8_t kMbrProtective = 0xEE;

}  // namespace

bool holdsDynamicDiskPartition(RawDeviceOpener& opener, std::string_view diskPath) {
  std::shared_ptr<RawDevice> device = opener.open(diskPath);
  if (!device) return false;
  // A device that cannot tell its size is read up to wherever it ends.
  const auto bytes = device->sizeBytes();
  Volume disk(device, 0, bytes ? byteToSector(*bytes) : ~std::uint64_t{0});
  const auto first = disk.sector(0);
  if (!first) return false;
  const auto mbr = BootRecord::decode(*first);
  // A first sector without the boot signature counts as having no MBR.
  if (!mbr || !mbr->signature) return false;
  bool protective = false;
  for (const auto& entry : mbr->entries) {
    if (entry.type == kMbrDynamic) return true;
    protective = protective || entry.type == kMbrProtective;
  }
  // A disk with neither type among its MBR entries is never read as GPT.
  if (!protective) return false;
  const auto gpt = readGpt(disk);
  return gpt && std::any_of(gpt->entries.begin(), gpt->entries.end(),
                            [](const GptEntry& e) { return e.typeGuid == kDynamicDiskDataType; });
}

}  // namespace quendrix::storage
