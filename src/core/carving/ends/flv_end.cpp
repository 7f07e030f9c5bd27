#include <cstring>

#include "carving/ends/field_walker.hpp"
#include "carving/ends/format_ends.hpp"

namespace quendrix::carving {
namespace {

// FLV: the header (its length at bytes 5-8), then tags (type 8 audio, 9 video, 18 script
// data; 24-bit data size), each followed by the size of the tag before it. The file ends
// after the last tag whose back-pointer agrees with it.
class FlvEnd final : public FieldWalker {
  Step first() override { return read(9); }
  Step parse(std::span<const std::byte> f) override {
    if (!started_) {
      if (std::memcmp(f.data(), "FLV\x01", 4) != 0) return invalid();
      const std::uint32_t header = beField(f, 5, 4);
      if (header < 9 || header > 1024) return invalid();
      started_ = true;
      lastTagEnd_ = header + 4;  // the first back-pointer (0) follows the header
      return read(15, header - 9);
    }
    // Back-pointer of the tag before, then the next tag's header.
    const std::uint32_t previous = beField(f, 0, 4);
    const auto type = std::to_integer<unsigned>(f[4]) & 0x1F;
    if (previous != lastTagSize_) return foundAt(lastTagEnd_);
    const std::uint64_t tagStart = position() - 11;
    if (type != 8 && type != 9 && type != 18) return foundAt(tagStart);
    const std::uint32_t size = beField(f, 5, 3);
    if (beField(f, 12, 3) != 0) return foundAt(tagStart);  // the stream ID is always 0
    lastTagSize_ = size + 11;
    lastTagEnd_ = tagStart + lastTagSize_ + 4;
    return read(15, size);
  }

  bool started_ = false;
  std::uint32_t lastTagSize_ = 0;
  std::uint64_t lastTagEnd_ = 0;
};

}  // namespace

std::unique_ptr<EndFinder> makeFlvEnd() {
  return std::make_unique<FlvEnd>();
}

}  // namespace quendrix::carving
