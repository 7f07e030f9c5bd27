#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace quendrix::deepsearch {

// Index buffers above this size are not read.
inline constexpr std::uint32_t kMaxIndexBufferBytes = 65536;

// One entry of a directory index buffer.
struct IndexEntry {
  std::uint32_t own = 0;     // low 32 bits of the entry's file reference
  std::uint32_t parent = 0;  // low 32 bits of the parent reference in its file-name key
  std::uint64_t created = 0;
  std::uint64_t realSize = 0;
  bool folder = false;  // the directory bit of the key's file attributes
  std::string name;     // UTF-8, decoded from UTF-16 with surrogate pairs
};

// The size an INDX buffer claims: the 32-bit value at 0x20 plus 24; 0 when it cannot be read.
std::uint32_t indexBufferSize(std::span<const std::byte> header);

// The parent record number of the buffer's first entry (the directory it indexes); 0 when
// the buffer is too short to hold it.
std::uint32_t firstEntryParent(std::span<const std::byte> buffer);

// Walks the entries of a fixed-up buffer from 0x18 plus the 32-bit value at 0x18. The walk
// ends at a name length of 0, an entry or name reaching past the buffer, an entry length of
// 0, the 16-byte end entry (flag 2 at 0x0C) or the buffer's end; visit returning false ends
// it too.
void walkIndexEntries(std::span<const std::byte> buffer,
                      const std::function<bool(const IndexEntry&)>& visit);

// Whether a name may stand as a file or folder name: no control characters and none of
// " \ / ? * < > | :.
bool indexNameAllowed(std::string_view name);

}  // namespace quendrix::deepsearch
