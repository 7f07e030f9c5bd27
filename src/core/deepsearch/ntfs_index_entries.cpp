/*
 * Reads the fields of NTFS directory index (INDX) buffers by fixed byte offsets and checks names
 * found in them. indexBufferSize and firstEntryParent read single header fields, walkIndexEntries
 * hands each decoded entry to a visitor in buffer order, and indexNameAllowed filters the decoded
 * names. Every read goes through the bounds-checked little-endian helpers, so a short or damaged
 * buffer ends a walk early or yields 0.
 */
#include "deepsearch/ntfs_index_entries.hpp"

#include <vector>

#include "storage/little_endian.hpp"
#include "text/utf16.hpp"

namespace quendrix::deepsearch {

using storage::u16Or0;
using storage::u32Or0;
using storage::u64Or0;
using storage::u8Or0;

std::uint32_t indexBufferSize(std::span<const std::byte> header) {
  const auto field = storage::readU32(header, 0x20);
  // The limit keeps the added 24 from wrapping the 32-bit result, so a field of 4072 gives 4096
  // while 0xFFFFFFF0 gives 0.
  if (!field || *field > 0xFFFFFFFFu - 24) return 0;
  return *field + 24;
}

std::uint32_t firstEntryParent(std::span<const std::byte> buffer) {
  const auto offset = storage::readU32(buffer, 0x18);
  // An offset pointing past the buffer's end yields 0 instead of reading the parent from outside
  // the buffer.
  if (!offset || *offset > buffer.size() - 0x18) return 0;
  return u32Or0(buffer, std::size_t{0x18} + *offset + 0x10);
}

void walkIndexEntries(std::span<const std::byte> buffer,
                      const std::function<bool(const IndexEntry&)>& visit) {
  const auto first = storage::readU32(buffer, 0x18);
  if (!first) return;
  // The position is kept in 64 bits so that the offset and the entry lengths added to it cannot
  // wrap before it is compared with the buffer size.
  std::uint64_t at = std::uint64_t{0x18} + *first;
  constexpr std::size_t kNameAt = 0x52;
  while (at < buffer.size()) {
    const auto e = buffer.subspan(static_cast<std::size_t>(at));
    if (e.size() < kNameAt) return;
    const std::size_t units = u8Or0(e, 0x50);
    // The name must fit whole inside the remaining bytes: 10 UTF-16 units need bytes 0x52 to 0x65
    // of the entry.
    if (units == 0 || kNameAt + units * 2 > e.size()) return;
    IndexEntry entry;
    entry.own = u32Or0(e, 0);
    entry.parent = u32Or0(e, 0x10);
    entry.created = u64Or0(e, 0x18);
    entry.realSize = u64Or0(e, 0x40);
    entry.folder = (u16Or0(e, 0x4A) & 0x1000) != 0;
    std::vector<std::uint8_t> bytes(units * 2);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      bytes[i] = std::to_integer<std::uint8_t>(e[kNameAt + i]);
    }
    entry.name = text::utf16LeToUtf8(bytes);
    if (!visit(entry)) return;
    const std::uint16_t length = u16Or0(e, 8);
    if (length == 0) return;
    at += length;
    if (at >= buffer.size()) return;
    const auto n = buffer.subspan(static_cast<std::size_t>(at));
    // The entry about to be read is checked for the 16-byte end marker, so the walk stops there
    // instead of decoding it as a file name.
    if (u16Or0(n, 8) == 16 && (u8Or0(n, 0x0C) & 2) != 0) return;
  }
}

bool indexNameAllowed(std::string_view name) {
  for (char ch : name) {
    const auto c = static_cast<unsigned char>(ch);
    // An empty name has no characters to reject and so passes.
    if (c < 32) return false;
    if (std::string_view("\"\\/?*<>|:").find(ch) != std::string_view::npos) return false;
  }
  return true;
}

}  // namespace quendrix::deepsearch
