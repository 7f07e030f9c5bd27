/*
 * Finds where an attribute's mapping pairs lie in a record and passes that byte range to
 * decodeDataRuns.
 */
#include "saving/run_list.hpp"

#include "storage/little_endian.hpp"

namespace quendrix::saving {

RunList decodeRunList(std::span<const std::byte> record, std::size_t attributeOffset) {
  RunList list;
  if (attributeOffset >= record.size()) return list;
  const std::size_t pairs = storage::u16Or0(record, attributeOffset + 0x20);
  const std::size_t start = attributeOffset + pairs;
  if (start >= record.size()) return list;
  std::size_t end = record.size();
  const std::uint32_t length = storage::u32Or0(record, attributeOffset + 4);
  // The attribute length bounds the range only when it lies past the pairs offset and inside the
  // record; otherwise the range runs to the record's end.
  if (length > pairs && length <= record.size() - attributeOffset) end = attributeOffset + length;
  list.runs = fsrecovery::decodeDataRuns(record.subspan(start, end - start));
  return list;
}

}  // namespace quendrix::saving
