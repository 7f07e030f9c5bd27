#include <array>
#include <cstring>

#include "carving/ends/format_ends.hpp"

namespace quendrix::carving {
namespace {

// MPEG transport streams: a run of 188-byte packets, each opened by the sync byte 0x47 (in
// M2TS files of AVCHD and Blu-ray, each packet follows a 4-byte arrival time stamp: 192-byte
// units). The file ends before the first packet that does not hold: no sync byte, the error
// flag set, a reserved adaptation field code, a known stream whose continuity counter skips,
// or a new stream whose first packet starts no unit.
class MpegTsEnd final : public EndFinder {
 public:
  // lead: the bytes in front of each 188-byte packet (0, or 4 for M2TS).
  explicit MpegTsEnd(std::size_t lead) : lead_(lead), unit_(kPacket + lead) {}

  EndState feed(std::span<const std::byte> bytes) override {
    std::size_t at = 0;
    while (at < bytes.size()) {
      const std::size_t n = std::min(unit_ - have_, bytes.size() - at);
      // The packet header: bytes lead_ to lead_ + head_.size() of the unit.
      const std::size_t headEnd = lead_ + head_.size();
      if (have_ < headEnd && have_ + n > lead_) {
        const std::size_t from = std::max(have_, lead_);
        const std::size_t to = std::min(have_ + n, headEnd);
        std::memcpy(head_.data() + (from - lead_), bytes.data() + at + (from - have_), to - from);
      }
      have_ += n;
      at += n;
      if (have_ >= headEnd && !checked_) {
        checked_ = true;
        if (!packetHolds()) {
          if (packets_ == 0) return EndState::Invalid;
          end_ = packets_ * unit_;
          return EndState::Found;
        }
      }
      if (have_ == unit_) {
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

  std::size_t lead_;
  std::size_t unit_;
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
  return std::make_unique<MpegTsEnd>(0);
}

std::unique_ptr<EndFinder> makeM2tsEnd() {
  return std::make_unique<MpegTsEnd>(4);
}

}  // namespace quendrix::carving
