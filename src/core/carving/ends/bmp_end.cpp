#include "carving/ends/field_walker.hpp"
#include "carving/ends/format_ends.hpp"
#include "storage/little_endian.hpp"

namespace quendrix::carving {
namespace {

// BMP: "BM", the file size, and the pixel-data offset, which must lie inside the file past
// the DIB header.
class BmpEnd final : public FieldWalker {
  Step first() override { return read(18); }
  Step parse(std::span<const std::byte> f) override {
    if (f[0] != std::byte{'B'} || f[1] != std::byte{'M'}) return invalid();
    const std::uint32_t size = storage::u32Or0(f, 2);
    const std::uint32_t pixels = storage::u32Or0(f, 10);
    const std::uint32_t dib = storage::u32Or0(f, 14);
    if (dib < 12 || pixels < 14 + dib || size <= pixels) return invalid();
    return found(size - position());
  }
};

}  // namespace

std::unique_ptr<EndFinder> makeBmpEnd() {
  return std::make_unique<BmpEnd>();
}

}  // namespace quendrix::carving
