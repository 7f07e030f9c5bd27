#include <array>
#include <cstring>

#include "carving/ends/format_ends.hpp"

namespace quendrix::carving {
namespace {

// MPEG transport streams: a run of 188-byte packets, each opened by the sync byte 0x47. The
// file ends before the first packet that does not hold: no sync byte, the error flag set, a
// reserved adaptation field code, a known stream whose continuity counter skips, or a new
// stream whose first packet starts no unit.
class MpegTsEnd final : public EndFinder {
 public:
  EndState feed(std::span<const std::byte> bytes) override {
    std::size_t at = 0;
    while (at < bytes.size()) {
      const std::size_t n = std::min(kPacket - have_, bytes.size() - at);
      if (have_ < head_.size()) {
        const std::size_t h = std::min(head_.size() - have_, n);
        std::memcpy(head_.data() + have_, bytes.data() + at, h);
      }
      have_ += n;
      at += n;
      if (have_ >= head_.size() && !checked_) {
        checked_ = true;
        if (!packetHolds()) {
          if (packets_ == 0) return EndState::Invalid;
          end_ = packets_ * kPacket;
          return EndState::Found;
        }
      }
      if (have_ == kPacket) {
        have_ = 0;
        checked_ = false;
        ++packets_;
      }
    }
    return EndState::Reading;
  }

 private:
  static constexpr std::size_t kPacket = 188;
  static constexpr std::size_t kMaxStreams = 64;

  bool packetHolds() {
    const auto b = [this](std::size_t i) { return std::to_integer<unsigned>(head_[i]); };
    if (b(0) != 0x47 || (b(1) & 0x80) != 0) return false;
    const unsigned pid = ((b(1) & 0x1F) << 8) | b(2);
    const bool unitStart = (b(1) & 0x40) != 0;
    const unsigned control = (b(3) >> 4) & 0x03;
    const unsigned counter = b(3) & 0x0F;
    if (control == 0) return false;
    if (pid == 0x1FFF) return true;  // null packets carry no counter worth checking
    const bool payload = (control & 1) != 0;
    for (std::size_t i = 0; i < streams_; ++i) {
      if (pids_[i] != pid) continue;
      const unsigned want = payload ? (counters_[i] + 1) & 0x0F : counters_[i];
      // A discontinuity flagged in the adaptation field, or a repeated packet, is allowed.
      const bool flagged = (control & 2) != 0 && b(4) > 0 && (b(5) & 0x80) != 0;
      if (counter != want && counter != counters_[i] && !flagged) return false;
      counters_[i] = counter;
      return true;
    }
    if (!unitStart || streams_ == kMaxStreams) return false;
    pids_[streams_] = pid;
    counters_[streams_] = counter;
    ++streams_;
    return true;
  }

  std::array<std::byte, 6> head_{};
  std::size_t have_ = 0;
  bool checked_ = false;
  std::uint64_t packets_ = 0;
  std::array<unsigned, kMaxStreams> pids_{};
  std::array<unsigned, kMaxStreams> counters_{};
  std::size_t streams_ = 0;
};

}  // namespace

std::unique_ptr<EndFinder> makeMpegTsEnd() {
  return std::make_unique<MpegTsEnd>();
}

}  // namespace quendrix::carving
