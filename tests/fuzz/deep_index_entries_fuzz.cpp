// The index-entry walk of Deep Search over a hostile INDX buffer: its claimed size, the
// parent of its first entry, the fix-ups, and every entry with its UTF-16 name. The walk may
// hand over only entries inside the buffer and must end.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "deepsearch/ntfs_index_entries.hpp"
#include "fsrecovery/ntfs_record.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > quendrix::deepsearch::kMaxIndexBufferBytes) return 0;
  std::vector<std::byte> buffer(size);
  std::memcpy(buffer.data(), data, size);
  quendrix::deepsearch::indexBufferSize(buffer);
  quendrix::deepsearch::firstEntryParent(buffer);
  quendrix::fsrecovery::applyFixup(buffer);
  std::size_t entries = 0;
  quendrix::deepsearch::walkIndexEntries(buffer, [&](const quendrix::deepsearch::IndexEntry& e) {
    // Each entry lies further on than the one before it.
    if (++entries > size) std::abort();
    quendrix::deepsearch::indexNameAllowed(e.name);
    return true;
  });
  return 0;
}
