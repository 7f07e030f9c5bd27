#include <cstring>

#include "carving/ends/format_ends.hpp"

namespace quendrix::carving {
namespace {

// JPEG: SOI, then marker segments (each with a 16-bit length that covers itself) up to a
// start of scan, whose entropy-coded data runs up to the next marker that is neither a
// stuffed 00 nor a restart; progressive files repeat tables and scans. The EOI that closes
// the main image ends the file; an embedded thumbnail lies inside an APP segment and is
// passed over with it.
class JpegEnd final : public EndFinder {
 public:
  EndState feed(std::span<const std::byte> bytes) override {
    const auto* p = reinterpret_cast<const std::uint8_t*>(bytes.data());
    const std::size_t n = bytes.size();
    std::size_t i = 0;
    while (i < n) {
      switch (state_) {
        case State::Soi0:
          if (p[i] != 0xFF) return EndState::Invalid;
          state_ = State::Soi1;
          break;
        case State::Soi1:
          if (p[i] != 0xD8) return EndState::Invalid;
          state_ = State::MarkerFF;
          break;
        case State::MarkerFF:
          if (p[i] != 0xFF) return broken();
          state_ = State::Marker;
          break;
        case State::Marker: {
          const std::uint8_t m = p[i];
          if (m == 0xFF) break;  // fill bytes before a marker
          if (const auto s = marker(m, pos_ + i); s != EndState::Reading) return s;
          break;
        }
        case State::Length0:
          length_ = static_cast<std::uint32_t>(p[i]) << 8;
          state_ = State::Length1;
          break;
        case State::Length1: {
          length_ |= p[i];
          if (length_ < 2) return broken();
          skip_ = length_ - 2;
          state_ = State::Skip;
          break;
        }
        case State::Skip: {
          const std::size_t take = std::min<std::size_t>(skip_, n - i);
          skip_ -= take;
          i += take;
          if (skip_ == 0) {
            ++segments_;
            state_ = scanFollows_ ? State::Entropy : State::MarkerFF;
            scanFollows_ = false;
          }
          continue;
        }
        case State::Entropy: {
          const void* ff = std::memchr(p + i, 0xFF, n - i);
          if (ff == nullptr) {
            i = n;
            continue;
          }
          i = static_cast<std::size_t>(static_cast<const std::uint8_t*>(ff) - p);
          state_ = State::EntropyFF;
          break;
        }
        case State::EntropyFF: {
          const std::uint8_t m = p[i];
          if (m == 0xFF) break;
          if (m == 0x00 || (m >= 0xD0 && m <= 0xD7)) {
            state_ = State::Entropy;
            break;
          }
          if (const auto s = marker(m, pos_ + i); s != EndState::Reading) return s;
          break;
        }
      }
      ++i;
    }
    pos_ += n;
    return EndState::Reading;
  }

 private:
  enum class State { Soi0, Soi1, MarkerFF, Marker, Length0, Length1, Skip, Entropy, EntropyFF };

  // A structure that breaks in its first segment, or where the marker after it should be,
  // is no JPEG; later it is a cut file.
  EndState broken() const { return segments_ <= 1 ? EndState::Invalid : EndState::Unknown; }

  // m: the marker code, at offset `at` of the file.
  EndState marker(std::uint8_t m, std::uint64_t at) {
    if (m == 0xD9) {
      if (!sawScan_) return EndState::Unknown;
      end_ = at + 1;
      return EndState::Found;
    }
    if (m == 0xD8 || m == 0x00) return broken();  // another image starts: this one was cut
    if ((m >= 0xD0 && m <= 0xD7) || m == 0x01) {
      state_ = State::MarkerFF;
      return EndState::Reading;
    }
    if (m < 0xC0) return broken();
    if (m == 0xDA) {
      sawScan_ = true;
      scanFollows_ = true;
    }
    state_ = State::Length0;
    return EndState::Reading;
  }

  State state_ = State::Soi0;
  std::uint64_t pos_ = 0;  // file offset of the first byte of the current piece
  std::uint32_t length_ = 0;
  std::size_t skip_ = 0;
  std::uint64_t segments_ = 0;
  bool scanFollows_ = false;
  bool sawScan_ = false;
};

}  // namespace

std::unique_ptr<EndFinder> makeJpegEnd() {
  return std::make_unique<JpegEnd>();
}

}  // namespace quendrix::carving
