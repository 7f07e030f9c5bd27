#include <array>
#include <cstring>

#include "carving/ends/format_ends.hpp"
#include "storage/crc32.hpp"
#include "storage/little_endian.hpp"

namespace quendrix::carving {
namespace {

// xz: a 12-byte stream header (magic, two flag bytes, CRC32), blocks and an index, and a
// 12-byte footer (CRC32, backward size, the same flags, "YZ") on a 4-byte boundary. The
// first footer whose CRC holds and whose flags repeat the header's ends the file.
class XzEnd final : public EndFinder {
 public:
  EndState feed(std::span<const std::byte> bytes) override {
    for (const std::byte b : bytes) {
      ring_[pos_ % 12] = b;
      ++pos_;
      if (pos_ == 12) {
        const auto h = ordered();
        if (std::memcmp(h.data(),
                        "\xFD"
                        "7zXZ\x00",
                        6) != 0)
          return EndState::Invalid;
        if (storage::crc32(std::span(h).subspan(6, 2)) != storage::u32Or0(h, 8)) {
          return EndState::Invalid;
        }
        flags_[0] = h[6];
        flags_[1] = h[7];
        continue;
      }
      if (pos_ < 24 || pos_ % 4 != 0 || b != std::byte{'Z'}) continue;
      const auto f = ordered();
      if (f[10] != std::byte{'Y'} || f[8] != flags_[0] || f[9] != flags_[1]) continue;
      if (storage::crc32(std::span(f).subspan(4, 6)) != storage::u32Or0(f, 0)) continue;
      end_ = pos_;
      return EndState::Found;
    }
    return EndState::Reading;
  }

 private:
  // The last 12 bytes, oldest first.
  std::array<std::byte, 12> ordered() const {
    std::array<std::byte, 12> out{};
    for (std::size_t i = 0; i < 12; ++i) out[i] = ring_[(pos_ + i) % 12];
    return out;
  }

  std::array<std::byte, 12> ring_{};
  std::array<std::byte, 2> flags_{};
  std::uint64_t pos_ = 0;
};

}  // namespace

std::unique_ptr<EndFinder> makeXzEnd() {
  return std::make_unique<XzEnd>();
}

}  // namespace quendrix::carving
