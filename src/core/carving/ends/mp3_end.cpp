#include <array>
#include <cstring>

#include "carving/ends/field_walker.hpp"
#include "carving/ends/format_ends.hpp"

namespace quendrix::carving {
namespace {

// kbit/s by [MPEG-1 ? 0 : 1][layer I, II, III][index].
constexpr std::array<std::array<std::array<std::uint16_t, 15>, 3>, 2> kBitrates = {{
    {{{0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},
      {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
      {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320}}},
    {{{0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},
      {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
      {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160}}},
}};
constexpr std::array<std::uint32_t, 3> kRates = {44100, 48000, 32000};

// The length of the MPEG audio frame whose header this is, or 0 when it is no header.
std::uint32_t frameLength(std::uint32_t h) {
  if ((h >> 21) != 0x7FF) return 0;
  const unsigned version = (h >> 19) & 3;  // 0: 2.5, 2: 2, 3: 1
  const unsigned layerBits = (h >> 17) & 3;
  const unsigned bitrateIndex = (h >> 12) & 15;
  const unsigned rateIndex = (h >> 10) & 3;
  if (version == 1 || layerBits == 0 || bitrateIndex == 0 || bitrateIndex == 15 || rateIndex == 3) {
    return 0;
  }
  const unsigned layer = 4 - layerBits;  // 1, 2 or 3
  const bool mpeg1 = version == 3;
  const std::uint32_t bitrate = kBitrates[mpeg1 ? 0 : 1][layer - 1][bitrateIndex] * 1000u;
  const std::uint32_t rate = kRates[rateIndex] >> (version == 3 ? 0 : version == 2 ? 1 : 2);
  const std::uint32_t padding = (h >> 9) & 1;
  if (layer == 1) return (12 * bitrate / rate + padding) * 4;
  if (layer == 3 && !mpeg1) return 72 * bitrate / rate + padding;
  return 144 * bitrate / rate + padding;
}

// MPEG audio frames a file without a tag must open with, all of one kind, before it is taken
// for MP3: the frame sync alone (11 bits) turns up in random bytes every few kilobytes, a run
// of this many frames whose lengths lead from header to header does not.
constexpr std::uint64_t kUntaggedFrames = 6;

// MP3: an optional ID3v2 tag (its size in 7-bit bytes), then MPEG audio frames, each header
// giving the frame's length, all of one version, layer and sample rate; an ID3v1 tag may close
// the file. The file ends after the last frame (or that tag). A file without the ID3v2 tag
// must open with a run of valid frames, or it is none.
class Mp3End final : public FieldWalker {
  Step first() override { return read(10); }
  Step parse(std::span<const std::byte> f) override {
    if (!started_) {
      started_ = true;
      if (std::memcmp(f.data(), "ID3", 3) != 0) {
        // No tag: the first frame header is the first four of these bytes.
        return frame(f, kUntaggedFrames, 10);
      }
      std::uint32_t size = 0;
      for (std::size_t i = 6; i < 10; ++i) {
        const auto b = std::to_integer<std::uint32_t>(f[i]);
        if (b & 0x80) return invalid();
        size = (size << 7) | b;
      }
      const bool footer = (std::to_integer<unsigned>(f[5]) & 0x10) != 0;
      framesEnd_ = 10 + size + (footer ? 10 : 0);
      needed_ = 2;
      return read(4, size + (footer ? 10 : 0));
    }
    return frame(f, needed_, 4);
  }

  // f starts with what should be a frame header; `got` bytes of it were read.
  Step frame(std::span<const std::byte> f, std::uint64_t needed, std::size_t got) {
    needed_ = needed;
    const std::uint32_t h = beField(f, 0, 4);
    const std::uint32_t length = frameLength(h);
    const std::uint32_t kind = h & 0xFFFE0C00u;  // sync, version, layer, sample rate
    if (length < got || (frames_ > 0 && kind != kind_)) {
      if (frames_ < needed_) return needed_ > 2 ? invalid() : unknown();
      if (std::memcmp(f.data(), "TAG", 3) == 0) return foundAt(framesEnd_ + 128);
      return foundAt(framesEnd_);
    }
    kind_ = kind;
    ++frames_;
    framesEnd_ = position() - got + length;
    return read(4, length - got);
  }

  bool started_ = false;
  std::uint64_t needed_ = 2;  // frames that must follow one another for the file to hold
  std::uint64_t frames_ = 0;
  std::uint32_t kind_ = 0;
  std::uint64_t framesEnd_ = 0;
};

}  // namespace

std::unique_ptr<EndFinder> makeMp3End() {
  return std::make_unique<Mp3End>();
}

}  // namespace quendrix::carving
