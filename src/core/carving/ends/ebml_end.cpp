#include "carving/ends/field_walker.hpp"
#include "carving/ends/format_ends.hpp"

namespace quendrix::carving {
namespace {

// Matroska and WebM: the EBML header element, then the Segment element, whose size (an EBML
// variable-length number) covers the rest of the file. A segment of unknown size (a live
// stream) gives no end.
class EbmlEnd final : public FieldWalker {
  Step first() override { return read(5); }
  Step parse(std::span<const std::byte> f) override {
    if (want_ == 0) {
      // Element ID (4 bytes) and the first byte of its size, which tells the size's length.
      const std::uint32_t id = beField(f, 0, 4);
      const auto lead = std::to_integer<unsigned>(f[4]);
      if (elements_ == 0 && id != 0x1A45DFA3u) return invalid();
      if (elements_ == 1 && id != 0x18538067u) return unknown();
      if (lead == 0) return elements_ == 0 ? invalid() : unknown();
      std::size_t length = 1;
      while ((lead & (0x80u >> (length - 1))) == 0) ++length;
      size_ = lead & (0xFFu >> length);
      want_ = length - 1;
      allOnes_ = size_ == (0xFFu >> length);
      if (want_ > 0) return read(want_);
    } else {
      for (std::size_t i = 0; i < want_; ++i) {
        const auto b = std::to_integer<std::uint64_t>(f[i]);
        size_ = (size_ << 8) | b;
        allOnes_ = allOnes_ && b == 0xFF;
      }
    }
    want_ = 0;
    ++elements_;
    if (elements_ == 1) return read(5, size_);
    if (allOnes_) return unknown();
    return found(size_);
  }

  std::size_t want_ = 0;
  std::uint64_t size_ = 0;
  bool allOnes_ = false;
  int elements_ = 0;
};

}  // namespace

std::unique_ptr<EndFinder> makeEbmlEnd() {
  return std::make_unique<EbmlEnd>();
}

}  // namespace quendrix::carving
