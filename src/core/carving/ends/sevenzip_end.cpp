#include <cstring>

#include "carving/ends/field_walker.hpp"
#include "carving/ends/format_ends.hpp"
#include "storage/crc32.hpp"
#include "storage/little_endian.hpp"

namespace quendrix::carving {
namespace {

// 7z: the 32-byte signature header names where the next header lies and how long it is; the
// archive ends with it. Its CRC must hold.
class SevenZipEnd final : public FieldWalker {
  Step first() override { return read(32); }
  Step parse(std::span<const std::byte> f) override {
    if (std::memcmp(f.data(), "7z\xBC\xAF\x27\x1C", 6) != 0) return invalid();
    if (storage::crc32(f.subspan(12, 20)) != storage::u32Or0(f, 8)) return invalid();
    const std::uint64_t offset = storage::u64Or0(f, 12);
    const std::uint64_t size = storage::u64Or0(f, 20);
    if (offset > (1ull << 48) || size > (1ull << 32) || size == 0) return unknown();
    return foundAt(32 + offset + size);
  }
};

}  // namespace

std::unique_ptr<EndFinder> makeSevenZipEnd() {
  return std::make_unique<SevenZipEnd>();
}

}  // namespace quendrix::carving
