#include "saving/ntfs_data_attribute.hpp"

#include "storage/little_endian.hpp"

namespace quendrix::saving {

NtfsDataAttribute findDataAttribute(std::span<const std::byte> record) {
  using Kind = NtfsDataAttribute::Kind;
  NtfsDataAttribute found;
  if (record.empty()) return found;
  const std::size_t last = record.size() - 1;
  const auto first = static_cast<std::int16_t>(storage::u16Or0(record, 0x14));
  if (first < 0) return found;
  std::size_t offset = static_cast<std::size_t>(first);
  // Each step moves forward by a nonzero length, so the walk ends.
  while (offset < last) {
    const auto type = storage::readU32(record, offset);
    if (!type || *type == 0 || *type == 0xFFFFFFFF) return found;
    const bool data = *type == 0x80;
    const bool named = storage::u8Or0(record, offset + 9) != 0;
    if (data && !named) {
      found.offset = offset;
      const std::uint8_t nonResident = storage::u8Or0(record, offset + 8);
      found.kind = nonResident == 0   ? Kind::Resident
                   : nonResident == 1 ? Kind::NonResident
                                      : Kind::None;
      return found;
    }
    const std::uint32_t length = storage::u32Or0(record, offset + 4);
    if (length == 0 || length > last - offset) return found;
    const std::size_t next = offset + length;
    // An ordinary attribute may not reach the last byte; a named $DATA may end on it.
    if (!data && next >= last) return found;
    offset = next;
  }
  return found;
}

}  // namespace quendrix::saving
