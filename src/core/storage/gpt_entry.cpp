/*
 * Defines the two partition-type GUIDs the listing code compares against, and decodes the first
 * 128 bytes of a GPT entry. Any bytes of a larger entry past those 128 stay unread.
 */
#include "storage/gpt_entry.hpp"

#include <algorithm>

#include "storage/little_endian.hpp"
#include "storage/on_disk_bytes.hpp"

namespace quendrix::storage {
namespace {

constexpr DiskGuid guid(std::array<std::uint8_t, 16> raw) {
  DiskGuid out{};
  // Bytes are copied as given, so the constants compare byte for byte with typeGuid exactly as it
  // is read from disk.
  for (std::size_t i = 0; i < raw.size(); ++i) out[i] = std::byte{raw[i]};
  return out;
}

}  // namespace

const DiskGuid kMicrosoftReservedType = guid({0x16, 0xE3, 0xC9, 0xE3, 0x5C, 0x0B, 0xB8, 0x4D, 0x81,
                                              0x7D, 0xF9, 0x2D, 0xF0, 0x02, 0x15, 0xAE});
const DiskGuid kDynamicDiskDataType = guid({0xA0, 0x60, 0x9B, 0xAF, 0x31, 0x14, 0x62, 0x4F, 0xBC,
                                            0x68, 0x33, 0x11, 0x71, 0x4A, 0x69, 0xAD});

std::optional<GptEntry> GptEntry::decode(std::span<const std::byte> entry) {
  if (entry.size() < kMinSize) return std::nullopt;
  GptEntry e;
  e.typeGuid = bytesAt<16>(entry, 0);
  e.uniqueGuid = bytesAt<16>(entry, 16);
  e.firstLba = u64Or0(entry, 32);
  e.lastLba = u64Or0(entry, 40);
  e.attributes = u64Or0(entry, 48);
  // 36 UTF-16 units starting at byte 56 end at byte 128, the minimum entry size.
  for (std::size_t i = 0; i < e.name.size(); ++i) e.name[i] = u16Or0(entry, 56 + 2 * i);
  return e;
}

bool GptEntry::unused() const {
  return std::all_of(typeGuid.begin(), typeGuid.end(),
                     [](std::byte b) { return b == std::byte{0}; });
}

}  // namespace quendrix::storage
