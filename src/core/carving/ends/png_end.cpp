/*
 * Follows a PNG from its 8-byte signature through each chunk's 8-byte length and type, skipping
 * the chunk's data and 4-byte CRC. It reports the end just after the IEND chunk's CRC. A bad first
 * chunk means no PNG, and a bad later one means the end cannot be known.
 */
#include <cstring>

#include "carving/ends/field_walker.hpp"
#include "carving/ends/format_ends.hpp"

namespace quendrix::carving {
namespace {

bool isChunkLetter(std::byte b) {
  const auto c = std::to_integer<unsigned>(b);
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// PNG: the 8-byte signature, then chunks (length, type, data, CRC) up to IEND.
class PngEnd final : public FieldWalker {
  Step first() override { return read(8); }
  Step parse(std::span<const std::byte> f) override {
    if (!signed_) {
      static constexpr unsigned char kSig[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
      if (std::memcmp(f.data(), kSig, 8) != 0) return invalid();
      signed_ = true;
      return read(8);
    }
    const std::uint32_t length = beField(f, 0, 4);
    for (std::size_t i = 4; i < 8; ++i) {
      if (!isChunkLetter(f[i])) return chunks_ == 0 ? invalid() : unknown();
    }
    // PNG does not allow chunk lengths above 2^31-1.
    if (length > 0x7FFFFFFFu) return chunks_ == 0 ? invalid() : unknown();
    ++chunks_;
    if (std::memcmp(f.data() + 4, "IEND", 4) == 0) return found(std::uint64_t{length} + 4);
    // Skip the data and CRC, so a length of 13 skips 17 bytes, then read the next length and type.
    return read(8, std::uint64_t{length} + 4);
  }

  bool signed_ = false;
  std::uint64_t chunks_ = 0;
};

}  // namespace

std::unique_ptr<EndFinder> makePngEnd() {
  return std::make_unique<PngEnd>();
}

}  // namespace quendrix::carving
