#include <algorithm>
#include <array>
#include <cstring>

#include "carving/ends/field_walker.hpp"
#include "carving/ends/format_ends.hpp"

namespace quendrix::carving {
namespace {

// Box types that may stand at the top level of an ISO base media file (MP4, MOV, 3GP, M4A,
// HEIC, AVIF, CR3). A box of another type after the file's boxes is not part of it.
constexpr std::array<const char*, 22> kTopLevel = {
    "ftyp", "moov", "mdat", "free", "skip", "wide", "meta", "uuid", "moof", "mfra", "styp",
    "sidx", "pdin", "udta", "pnot", "junk", "prfl", "ssix", "emsg", "prft", "PICT", "beam"};

bool isTopLevel(const std::byte* type) {
  return std::any_of(kTopLevel.begin(), kTopLevel.end(),
                     [type](const char* t) { return std::memcmp(type, t, 4) == 0; });
}

// ISO base media: a walk over the top-level boxes (32-bit size, type, or size 1 and a 64-bit
// size). The file ends before the first bytes that are no top-level box, once it has held its
// movie or item metadata.
class IsoMediaEnd final : public FieldWalker {
  Step first() override { return read(8); }
  Step parse(std::span<const std::byte> f) override {
    if (large_) {
      large_ = false;
      return box(be64Field(f, 0), 16);
    }
    boxStart_ = position() - 8;
    const std::uint64_t size = beField(f, 0, 4);
    if (!isTopLevel(f.data() + 4) || (size != 1 && size < 8)) {
      // A lone box followed by no other is a stray atom name (text, or inside a movie).
      if (boxes_ <= 1) return invalid();
      if (!sawMetadata_) return unknown();
      return foundAt(boxStart_);
    }
    if (boxes_ == 0 && std::memcmp(f.data() + 4, "ftyp", 4) == 0 && size > 4096) {
      return invalid();  // a file-type box is a few dozen bytes
    }
    if (boxes_ == 0 && std::memcmp(f.data() + 4, "mdat", 4) != 0 && size > (16u << 20)) {
      return invalid();  // only media data makes a first box this large
    }
    ++boxes_;
    if (std::memcmp(f.data() + 4, "moov", 4) == 0 || std::memcmp(f.data() + 4, "meta", 4) == 0 ||
        std::memcmp(f.data() + 4, "moof", 4) == 0) {
      sawMetadata_ = true;
    }
    if (size == 1) {
      large_ = true;
      return read(8);
    }
    return box(size, 8);
  }

  Step box(std::uint64_t size, std::uint64_t headerLength) {
    if (size < headerLength) return unknown();
    return read(8, size - headerLength);
  }

  std::uint64_t boxStart_ = 0;
  std::uint64_t boxes_ = 0;
  bool large_ = false;
  bool sawMetadata_ = false;
};

}  // namespace

std::unique_ptr<EndFinder> makeIsoMediaEnd() {
  return std::make_unique<IsoMediaEnd>();
}

}  // namespace quendrix::carving
