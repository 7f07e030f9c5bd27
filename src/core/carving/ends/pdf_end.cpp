#include <array>
#include <cstring>

#include "carving/ends/format_ends.hpp"

namespace quendrix::carving {
namespace {

bool isDigit(std::uint8_t c) {
  return c >= '0' && c <= '9';
}

// PDF: "%PDF-" at the start; the file ends after an "%%EOF" line unless an incremental
// update follows it (an object "N G obj", a cross-reference table "xref", or a comment line).
// Anything inside the file (streams with JPEG data, say) is passed over.
class PdfEnd final : public EndFinder {
 public:
  EndState feed(std::span<const std::byte> bytes) override {
    for (const std::byte byte : bytes) {
      const auto c = std::to_integer<std::uint8_t>(byte);
      const std::uint64_t at = pos_++;
      if (at < 5) {
        if (c != static_cast<std::uint8_t>("%PDF-"[at])) return EndState::Invalid;
        continue;
      }
      if (peeking_) {
        if (const auto s = peek(c); s != EndState::Reading) return s;
        continue;
      }
      window_ = (window_ << 8) | c;
      if ((window_ & 0xFFFFFFFFFFull) == 0x2525454F46ull) {  // "%%EOF"
        peeking_ = true;
        candidate_ = pos_;
        peekLength_ = 0;
      }
    }
    return EndState::Reading;
  }

 private:
  EndState peek(std::uint8_t c) {
    // Line ends right after the marker belong to the file.
    if (peekLength_ == 0 && (c == '\r' || c == '\n') && pos_ - candidate_ <= 2) {
      candidate_ = pos_;
      return EndState::Reading;
    }
    peek_[peekLength_++] = c;
    const std::string_view seen(reinterpret_cast<const char*>(peek_.data()), peekLength_);
    const std::string_view xref = "xref";
    if (xref.substr(0, seen.size()) == seen) {
      if (seen.size() == xref.size()) return resume();
      return EndState::Reading;
    }
    if (seen == "%") return resume();
    // "N G obj": digits, a blank, digits, a blank, "obj".
    int part = 0;
    for (std::size_t i = 0; i < seen.size(); ++i) {
      const std::uint8_t ch = peek_[i];
      if (part == 0 || part == 2) {
        if (isDigit(ch)) continue;
        if (ch == ' ' && i > 0 && isDigit(peek_[i - 1])) {
          ++part;
          continue;
        }
        return ended();
      }
      if (part == 1 || part == 3) {
        if (isDigit(ch)) {
          ++part;
          continue;
        }
        return ended();
      }
      const std::string_view rest = seen.substr(i);
      if (std::string_view("obj").substr(0, rest.size()) != rest) return ended();
      if (rest.size() == 3) return resume();
      return EndState::Reading;
    }
    return peekLength_ >= peek_.size() ? ended() : EndState::Reading;
  }

  EndState resume() {
    peeking_ = false;
    window_ = 0;
    return EndState::Reading;
  }
  EndState ended() {
    end_ = candidate_;
    return EndState::Found;
  }

  std::uint64_t pos_ = 0;
  std::uint64_t window_ = 0;
  bool peeking_ = false;
  std::uint64_t candidate_ = 0;
  std::array<std::uint8_t, 24> peek_{};
  std::size_t peekLength_ = 0;
};

}  // namespace

std::unique_ptr<EndFinder> makePdfEnd() {
  return std::make_unique<PdfEnd>();
}

}  // namespace quendrix::carving
