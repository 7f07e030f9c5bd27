#include <algorithm>
#include <array>
#include <cstring>

#include "carving/ends/field_walker.hpp"
#include "carving/ends/format_ends.hpp"
#include "storage/little_endian.hpp"

namespace quendrix::carving {
namespace {

// Ogg: a chain of pages ("OggS", version 0, flags, granule position, stream serial, page
// number, CRC, segment count, segment table, data). The file ends after the page that ends
// the last of its logical streams (flag 4), each stream having begun on a page flagged 2.
class OggEnd final : public FieldWalker {
  Step first() override { return read(27); }
  Step parse(std::span<const std::byte> f) override {
    if (table_) {
      table_ = false;
      std::uint64_t data = 0;
      for (const std::byte b : f) data += std::to_integer<std::uint64_t>(b);
      if (ended_ && open_ == 0) return found(data);
      return read(27, data);
    }
    if (std::memcmp(f.data(), "OggS", 4) != 0 || f[4] != std::byte{0}) {
      return pages_ == 0 ? invalid() : unknown();
    }
    const auto flags = std::to_integer<unsigned>(f[5]);
    const std::uint32_t serial = storage::u32Or0(f, 14);
    if (flags & 2) {
      if (open_ == serials_.size()) return unknown();  // more streams than followed
      serials_[open_++] = serial;
    } else if (pages_ == 0) {
      return invalid();  // the first page begins a stream
    }
    ended_ = false;
    if (flags & 4) {
      const auto it = std::find(serials_.begin(), serials_.begin() + open_, serial);
      if (it != serials_.begin() + open_) {
        *it = serials_[--open_];
        ended_ = true;
      }
    }
    ++pages_;
    const auto segments = std::to_integer<std::size_t>(f[26]);
    if (segments == 0) {
      if (ended_ && open_ == 0) return found(0);
      return read(27);
    }
    table_ = true;
    return read(segments);
  }

  std::array<std::uint32_t, 16> serials_{};
  std::size_t open_ = 0;
  std::uint64_t pages_ = 0;
  bool table_ = false;
  bool ended_ = false;
};

}  // namespace

std::unique_ptr<EndFinder> makeOggEnd() {
  return std::make_unique<OggEnd>();
}

}  // namespace quendrix::carving
