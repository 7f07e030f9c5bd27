#include "carving/ends/format_ends.hpp"

namespace quendrix::carving {
namespace {

// bzip2: "BZh" and the block size digit, then bit-packed blocks; the stream ends with the
// 48-bit end-of-stream magic 0x177245385090 and a 32-bit CRC, padded to a whole byte. The
// magic is searched at every bit position.
class Bzip2End final : public EndFinder {
 public:
  EndState feed(std::span<const std::byte> bytes) override {
    for (const std::byte byte : bytes) {
      const auto c = std::to_integer<std::uint8_t>(byte);
      const std::uint64_t at = pos_++;
      if (at < 4) {
        if (at < 3 && c != static_cast<std::uint8_t>("BZh"[at])) return EndState::Invalid;
        if (at == 3 && (c < '1' || c > '9')) return EndState::Invalid;
        continue;
      }
      window_ = (window_ << 8) | c;
      if (pos_ < 10) continue;
      // The 48-bit magic ends at one of the 8 bit positions of this byte.
      for (unsigned shift = 0; shift < 8; ++shift) {
        if (((window_ >> shift) & 0xFFFFFFFFFFFFull) == 0x177245385090ull) {
          // 32 CRC bits follow the magic; the stream is padded to the byte after them.
          const std::uint64_t bitsLeft = 32 - shift;
          end_ = pos_ + (bitsLeft + 7) / 8;
          return EndState::Found;
        }
      }
    }
    return EndState::Reading;
  }

 private:
  std::uint64_t pos_ = 0;
  std::uint64_t window_ = 0;
};

}  // namespace

std::unique_ptr<EndFinder> makeBzip2End() {
  return std::make_unique<Bzip2End>();
}

}  // namespace quendrix::carving
