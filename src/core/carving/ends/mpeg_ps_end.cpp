#include "carving/ends/field_walker.hpp"
#include "carving/ends/format_ends.hpp"

namespace quendrix::carving {
namespace {

// MPEG program streams (MPEG-1 and MPEG-2, DVD VOB): a pack header, then packets with a
// 16-bit length (the system header, padding and the elementary streams), pack after pack.
// The file ends after the end code 00 00 01 B9, or, without one, after the last unit whose
// start code and fields hold.
class MpegPsEnd final : public FieldWalker {
  enum class Next { StartCode, Pack, Pack2, Length };

  Step first() override { return read(4); }

  Step parse(std::span<const std::byte> f) override {
    switch (next_) {
      case Next::StartCode: {
        const std::uint64_t unitStart = position() - 4;
        unitStart_ = unitStart;
        if (beField(f, 0, 3) != 1) return units_ == 0 ? invalid() : foundAt(unitStart);
        const std::uint32_t id = beField(f, 3, 1);
        if (units_ == 0 && id != 0xBA) return invalid();
        ++units_;
        if (id == 0xB9) return found();
        if (id == 0xBA) {
          next_ = Next::Pack;
          return read(8);
        }
        if (id < 0xBB) return foundAt(unitStart);  // no unit of a program stream
        next_ = Next::Length;
        return read(2);
      }
      case Next::Pack: {
        const std::uint32_t mark = beField(f, 0, 1);
        if ((mark & 0xF1) == 0x21) {  // MPEG-1: '0010', the clock, marker bits
          if ((beField(f, 7, 1) & 0x01) == 0) return packFault();
          next_ = Next::StartCode;
          return read(4);
        }
        if ((mark & 0xC4) != 0x44 || (beField(f, 2, 1) & 0x04) == 0) return packFault();
        next_ = Next::Pack2;
        return read(2);
      }
      case Next::Pack2: {
        if ((beField(f, 0, 1) & 0x03) != 0x03) return packFault();
        next_ = Next::StartCode;
        return read(4, beField(f, 1, 1) & 0x07);  // stuffing bytes
      }
      case Next::Length:
        next_ = Next::StartCode;
        return read(4, beField(f, 0, 2));
    }
    return unknown();
  }

  // A pack header whose marker bits do not hold: the stream ended before it.
  Step packFault() { return units_ <= 1 ? invalid() : foundAt(unitStart_); }

  Next next_ = Next::StartCode;
  std::uint64_t units_ = 0;
  std::uint64_t unitStart_ = 0;  // where the unit being read starts
};

}  // namespace

std::unique_ptr<EndFinder> makeMpegPsEnd() {
  return std::make_unique<MpegPsEnd>();
}

}  // namespace quendrix::carving
