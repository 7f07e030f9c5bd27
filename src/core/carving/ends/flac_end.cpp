#include <algorithm>
#include <array>
#include <cstdint>

#include "carving/ends/format_ends.hpp"

namespace quendrix::carving {
namespace {

std::uint8_t crc8(std::uint8_t crc, std::uint8_t byte) {
  crc ^= byte;
  for (int i = 0; i < 8; ++i)
    crc = static_cast<std::uint8_t>((crc & 0x80) ? (crc << 1) ^ 0x07 : crc << 1);
  return crc;
}

std::uint16_t crc16(std::uint16_t crc, std::uint8_t byte) {
  crc = static_cast<std::uint16_t>(crc ^ (byte << 8));
  for (int i = 0; i < 8; ++i) {
    crc = static_cast<std::uint16_t>((crc & 0x8000) ? (crc << 1) ^ 0x8005 : crc << 1);
  }
  return crc;
}

// FLAC: "fLaC", the metadata blocks (STREAMINFO first), then frames. A frame starts with its
// sync code and a header closed by a CRC-8, and numbers itself (by frame, or by its first
// sample); the frame before it is closed by a CRC-16 over the whole frame. The frame that
// holds the stream's last sample (STREAMINFO's total) ends where its CRC-16 closes it.
class FlacEnd final : public EndFinder {
 public:
  EndState feed(std::span<const std::byte> bytes) override {
    for (const std::byte value : bytes) {
      const auto b = std::to_integer<std::uint8_t>(value);
      const std::uint64_t o = pos_++;
      const EndState s = frames_ ? frame(o, b) : metadata(o, b);
      if (s != EndState::Reading) return s;
    }
    return EndState::Reading;
  }

 private:
  static constexpr std::uint64_t kMaxFrame = 1u << 20;  // bound when STREAMINFO gives none
  static constexpr std::uint64_t kMaxBlocks = 4096;     // metadata blocks before the frames

  EndState metadata(std::uint64_t o, std::uint8_t b) {
    if (o < 4)
      return b == static_cast<std::uint8_t>("fLaC"[o]) ? EndState::Reading : EndState::Invalid;
    if (skip_ > 0) {
      const std::uint64_t at = blockLength_ - skip_;  // offset within the block's data
      if (firstBlock_) streamInfo(at, b);
      if (--skip_ == 0) {
        if (firstBlock_ && !validStreamInfo()) return EndState::Invalid;
        firstBlock_ = false;
        if (lastBlock_) {
          if (total_ == 0) return EndState::Unknown;  // no total: the end is not told
          frames_ = true;
          frameStart_ = pos_;
        }
      }
      return EndState::Reading;
    }
    head_[headHave_++] = b;
    if (headHave_ < 4) return EndState::Reading;
    headHave_ = 0;
    lastBlock_ = (head_[0] & 0x80) != 0;
    const unsigned type = head_[0] & 0x7F;
    blockLength_ = (std::uint64_t{head_[1]} << 16) | (std::uint64_t{head_[2]} << 8) | head_[3];
    if (firstBlock_ && (type != 0 || blockLength_ != 34)) return EndState::Invalid;
    if (type == 127 || ++blocks_ > kMaxBlocks) return EndState::Invalid;
    if (blockLength_ == 0) {
      if (lastBlock_) return EndState::Unknown;
      return EndState::Reading;
    }
    skip_ = blockLength_;
    return EndState::Reading;
  }

  void streamInfo(std::uint64_t at, std::uint8_t b) {
    if (at < 18) info_[at] = b;
  }
  bool validStreamInfo() {
    const std::uint32_t minBlock = (info_[0] << 8) | info_[1];
    const std::uint32_t maxBlock = (info_[2] << 8) | info_[3];
    minFrame_ = (std::uint64_t{info_[4]} << 16) | (info_[5] << 8) | info_[6];
    maxFrame_ = (std::uint64_t{info_[7]} << 16) | (info_[8] << 8) | info_[9];
    if (maxFrame_ == 0) maxFrame_ = kMaxFrame;
    const std::uint32_t rate = (info_[10] << 12) | (info_[11] << 4) | (info_[12] >> 4);
    total_ = (std::uint64_t{info_[13] & 0x0Fu} << 32) | (std::uint64_t{info_[14]} << 24) |
             (std::uint64_t{info_[15]} << 16) | (std::uint64_t{info_[16]} << 8) | info_[17];
    return minBlock >= 16 && maxBlock >= minBlock && rate > 0 &&
           (minFrame_ == 0 || minFrame_ <= maxFrame_);
  }

  std::uint8_t at(std::uint64_t o) const { return ring_[o & 31]; }

  // The length of a frame header starting at s (bytes up to o known), or 0 when those bytes
  // are no header or do not yet tell.
  std::size_t headerLength(std::uint64_t s, std::uint64_t o) const {
    if (o < s + 4) return 0;
    if (at(s) != 0xFF || (at(s + 1) & 0xFE) != 0xF8) return 0;
    const unsigned blockCode = at(s + 2) >> 4;
    const unsigned rateCode = at(s + 2) & 0x0F;
    const unsigned channels = at(s + 3) >> 4;
    if (blockCode == 0 || rateCode == 15 || channels > 10 || (at(s + 3) & 0x01) != 0 ||
        ((at(s + 3) >> 1) & 0x07) == 3) {
      return 0;
    }
    const std::uint8_t lead = at(s + 4);
    std::size_t n = 1;
    if (lead >= 0x80) {
      if ((lead & 0xE0) == 0xC0)
        n = 2;
      else if ((lead & 0xF0) == 0xE0)
        n = 3;
      else if ((lead & 0xF8) == 0xF0)
        n = 4;
      else if ((lead & 0xFC) == 0xF8)
        n = 5;
      else if ((lead & 0xFE) == 0xFC)
        n = 6;
      else if (lead == 0xFE)
        n = 7;
      else
        return 0;
    }
    return 4 + n +
           (blockCode == 6   ? 1
            : blockCode == 7 ? 2
                             : 0) +
           (rateCode == 12                       ? 1
            : (rateCode == 13 || rateCode == 14) ? 2
                                                 : 0) +
           1;
  }

  // A whole header at s..s+length-1: its CRC-8, its number and its block size.
  bool header(std::uint64_t s, std::size_t length, std::uint64_t& number, std::uint32_t& block) {
    std::uint8_t crc = 0;
    for (std::size_t i = 0; i + 1 < length; ++i) crc = crc8(crc, at(s + i));
    if (crc != at(s + length - 1)) return false;
    const std::uint8_t lead = at(s + 4);
    std::size_t n = 1;
    if (lead < 0x80) {
      number = lead;
    } else {
      unsigned ones = 0;
      while (ones < 8 && (lead & (0x80 >> ones))) ++ones;
      n = ones;
      number = lead & (0xFFu >> (ones + 1));
      for (std::size_t i = 1; i < n; ++i) {
        const std::uint8_t c = at(s + 4 + i);
        if ((c & 0xC0) != 0x80) return false;
        number = (number << 6) | (c & 0x3F);
      }
    }
    const unsigned code = at(s + 2) >> 4;
    const std::uint64_t extra = s + 4 + n;
    if (code == 1)
      block = 192;
    else if (code <= 5)
      block = 576u << (code - 2);
    else if (code == 6)
      block = at(extra) + 1u;
    else if (code == 7)
      block = ((at(extra) << 8) | at(extra + 1)) + 1u;
    else
      block = 256u << (code - 8);
    return true;
  }

  EndState frame(std::uint64_t o, std::uint8_t b) {
    crcBefore_[o & 31] = crc_;
    crc_ = crc16(crc_, b);
    ring_[o & 31] = b;
    if (last_) {
      const std::uint64_t length = o + 1 - frameStart_;
      if (crc_ == 0 && length >= std::max<std::uint64_t>(minFrame_, lastHeader_ + 3)) {
        end_ = o + 1;
        return EndState::Found;
      }
      return length > maxFrame_ ? EndState::Unknown : EndState::Reading;
    }
    // The first frame starts right after the metadata; each next one after the frame before.
    const std::uint64_t lowest = seen_ == 0 ? frameStart_ : frameStart_ + 1;
    const std::uint64_t from = o >= 15 ? std::max(lowest, o - 15) : lowest;
    for (std::uint64_t s = from; s + 3 <= o; ++s) {
      if (seen_ == 0 && s != frameStart_) break;
      const std::size_t length = headerLength(s, o);
      if (length == 0 || s + length - 1 != o) continue;
      if (seen_ > 0 && crcBefore_[s & 31] != 0) continue;  // the frame before does not close here
      if (seen_ > 0 && (at(s + 1) & 1) != variable_) continue;
      std::uint64_t number = 0;
      std::uint32_t block = 0;
      if (!header(s, length, number, block)) continue;
      const std::uint64_t done = samples_ + (seen_ > 0 ? block_ : 0);
      if (number != (at(s + 1) & 1 ? done : seen_)) continue;
      variable_ = at(s + 1) & 1;
      samples_ = done;
      block_ = block;
      ++seen_;
      frameStart_ = s;
      crc_ = 0;
      for (std::uint64_t i = s; i <= o; ++i) {
        crcBefore_[i & 31] = crc_;
        crc_ = crc16(crc_, at(i));
      }
      if (samples_ + block_ >= total_) {
        last_ = true;
        lastHeader_ = length;
      }
      return EndState::Reading;
    }
    if (seen_ == 0 && o >= frameStart_ + 16) return EndState::Unknown;
    if (o - frameStart_ > maxFrame_ + 16) return EndState::Unknown;  // the next header is late
    return EndState::Reading;
  }

  std::uint64_t pos_ = 0;
  // Metadata.
  std::array<std::uint8_t, 4> head_{};
  std::size_t headHave_ = 0;
  std::uint64_t skip_ = 0;
  std::uint64_t blockLength_ = 0;
  std::uint64_t blocks_ = 0;
  bool firstBlock_ = true;
  bool lastBlock_ = false;
  std::array<std::uint8_t, 18> info_{};
  std::uint64_t minFrame_ = 0;
  std::uint64_t maxFrame_ = kMaxFrame;
  std::uint64_t total_ = 0;
  // Frames.
  bool frames_ = false;
  std::array<std::uint8_t, 32> ring_{};
  std::array<std::uint16_t, 32> crcBefore_{};  // CRC-16 of the frame up to each byte
  std::uint16_t crc_ = 0;
  std::uint64_t frameStart_ = 0;
  std::uint64_t seen_ = 0;     // frames found
  std::uint64_t samples_ = 0;  // samples before the current frame
  std::uint32_t block_ = 0;    // the current frame's samples
  unsigned variable_ = 0;
  bool last_ = false;
  std::size_t lastHeader_ = 0;
};

}  // namespace

std::unique_ptr<EndFinder> makeFlacEnd() {
  return std::make_unique<FlacEnd>();
}

}  // namespace quendrix::carving
