/*
 * Finds where a TIFF-based file ends by reading its image directories as the bytes stream past. It
 * always takes the queued item with the lowest offset next, because the walk only moves forward.
 * Each entry raises a running furthest end and queues the arrays and directories it points to.
 * Strip or tile offsets and byte counts are kept per directory and paired up once the queue
 * empties.
 */
#include <algorithm>
#include <vector>

#include "carving/ends/field_walker.hpp"
#include "carving/ends/format_ends.hpp"

namespace quendrix::carving {
namespace {

// These cap the offset and count values kept in all, past which the walk gives no end. They also
// cap the directories followed, past which further ones are dropped.
constexpr std::size_t kMaxValues = 1 << 16;  // strip or tile entries kept over the file
constexpr std::size_t kMaxIfds = 64;

// Bytes per value for each field type; an unknown type gives 0.
std::uint32_t typeSize(std::uint32_t type) {
  switch (type) {
    case 1:
    case 2:
    case 6:
    case 7:
      return 1;
    case 3:
    case 8:
      return 2;
    case 4:
    case 9:
    case 11:
    case 13:
      return 4;
    case 5:
    case 10:
    case 12:
    case 16:
    case 17:
    case 18:
      return 8;
    default:
      return 0;
  }
}

// TIFF and the raws built on it: the image directories, read in file order as the bytes
// pass; the file ends at the furthest byte any of them names (directory, value, strip, tile,
// embedded JPEG). Something named behind the bytes already passed cannot be read: no end.
class TiffEnd final : public FieldWalker {
  enum class Kind { Ifd, Entry, NextIfd, Offsets, Counts, SubIfds };
  // A pending read: a directory, its entries, its next-directory link, or an out-of-line array of
  // count values of size bytes each, tagged with the directory it belongs to.
  struct Item {
    std::uint64_t offset = 0;
    Kind kind = Kind::Ifd;
    std::uint32_t count = 0;
    std::uint32_t size = 0;  // bytes per value
    std::size_t ifd = 0;
  };

  // Reads width bytes at at in the file's byte order, so bytes 2A 00 give 42 in II order and 10752
  // in MM order.
  std::uint32_t value(std::span<const std::byte> f, std::size_t at, std::size_t width) const {
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < width; ++i) {
      const auto b = std::to_integer<std::uint32_t>(f[at + i]);
      v = little_ ? v | (b << (8 * i)) : (v << 8) | b;
    }
    return v;
  }

  Step first() override { return read(8); }

  Step parse(std::span<const std::byte> f) override {
    if (!started_) {
      started_ = true;
      const bool ii = f[0] == std::byte{'I'} && f[1] == std::byte{'I'};
      const bool mm = f[0] == std::byte{'M'} && f[1] == std::byte{'M'};
      if (!ii && !mm) return invalid();
      little_ = ii;
      const std::uint32_t magic = value(f, 2, 2);
      if (magic != 42 && magic != 0x4F52 && magic != 0x5352 && magic != 0x55) return invalid();
      const std::uint32_t ifd = value(f, 4, 4);
      // The first directory cannot start inside the 8-byte header.
      if (ifd < 8) return invalid();
      push({ifd, Kind::Ifd, 1, 2, 0});
      return next();
    }
    Item& it = current_;
    switch (it.kind) {
      case Kind::Ifd: {
        const std::uint32_t n = value(f, 0, 2);
        // A count of zero or over 4096 rejects the file only while the first directory is the only
        // one known.
        if (n == 0 || n > 4096) return ifds_ == 1 ? invalid() : unknown();
        // The directory spans its 2-byte count, 12 bytes per entry and the 4-byte link, so 10
        // entries at offset 8 end at 134.
        furthest(it.offset + 2 + 12ull * n + 4);
        it = {it.offset + 2, Kind::Entry, n, 12, it.ifd};
        return read(12);
      }
      case Kind::Entry:
        if (!entry(f, it.ifd)) return unknown();
        if (--it.count > 0) return read(12);
        it.kind = Kind::NextIfd;
        return read(4);
      case Kind::NextIfd:
        if (const std::uint32_t nextIfd = value(f, 0, 4); nextIfd != 0) {
          push({nextIfd, Kind::Ifd, 1, 2, 0});
        }
        return next();
      case Kind::Offsets:
      case Kind::Counts:
      case Kind::SubIfds: {
        const std::uint32_t v = value(f, 0, it.size);
        if (it.kind == Kind::SubIfds) {
          push({v, Kind::Ifd, 1, 2, 0});
        } else if (!keep(it.kind == Kind::Offsets, it.ifd, v)) {
          return unknown();
        }
        if (--it.count > 0) return read(it.size);
        return next();
      }
    }
    return unknown();
  }

  bool entry(std::span<const std::byte> f, std::size_t ifd) {
    const std::uint32_t tag = value(f, 0, 2);
    const std::uint32_t type = value(f, 2, 2);
    const std::uint32_t count = value(f, 4, 4);
    const std::uint32_t unit = typeSize(type);
    if (unit == 0) return true;  // an unknown type: its value is not followed
    const std::uint64_t size = std::uint64_t{unit} * count;
    const std::uint32_t at = value(f, 8, 4);
    // Values over 4 bytes lie at the offset in the entry's last field, and their end counts even
    // when they are not followed further.
    if (size > 4) furthest(at + size);
    // Tags 273 and 324 hold strip and tile offsets and 279 and 325 their byte counts; 330, 34665,
    // 34853 and 40965 lead to further directories; 513 and 514 give an embedded JPEG's offset and
    // length.
    const bool offsets = tag == 273 || tag == 324;
    const bool counts = tag == 279 || tag == 325;
    const bool subIfds = tag == 330 || tag == 34665 || tag == 34853 || tag == 40965;
    if (tag == 513) jpegAt_ = value(f, 8, 4);
    if (tag == 514) jpegLength_ = value(f, 8, 4);
    if (!offsets && !counts && !subIfds) return true;
    // Only 2- and 4-byte values are read as offsets or counts; any other width stops the walk with
    // no end.
    if (unit != 2 && unit != 4) return false;
    // Up to 4 bytes sit in the entry itself, which is at most two shorts or one long.
    if (size <= 4) {
      for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint32_t v = value(f, 8 + i * unit, unit);
        if (subIfds) {
          push({v, Kind::Ifd, 1, 2, 0});
        } else if (!keep(offsets, ifd, v)) {
          return false;
        }
      }
      return true;
    }
    push({at, subIfds ? Kind::SubIfds : offsets ? Kind::Offsets : Kind::Counts, count, unit, ifd});
    return true;
  }

  bool keep(bool offset, std::size_t ifd, std::uint32_t v) {
    if (++values_ > kMaxValues) return false;
    auto& list = offset ? offsets_[ifd] : counts_[ifd];
    list.push_back(v);
    return true;
  }

  // Each directory gets its own offsets and counts lists, indexed by the number assigned here.
  void push(Item item) {
    if (item.kind == Kind::Ifd) {
      if (ifds_ >= kMaxIfds) return;
      item.ifd = ifds_++;
      offsets_.emplace_back();
      counts_.emplace_back();
    }
    queue_.push_back(item);
  }

  void furthest(std::uint64_t end) { end_ = std::max(end_, end); }

  // Once nothing is queued, offsets are paired with the counts of the same directory and index,
  // the shorter list deciding how many pairs there are. Otherwise the lowest offset is read next,
  // skipping forward to it; an offset already passed gives no end.
  Step next() {
    if (queue_.empty()) {
      for (std::size_t i = 0; i < offsets_.size(); ++i) {
        const std::size_t n = std::min(offsets_[i].size(), counts_[i].size());
        for (std::size_t k = 0; k < n; ++k) {
          furthest(std::uint64_t{offsets_[i][k]} + counts_[i][k]);
        }
      }
      if (jpegAt_ != 0) furthest(std::uint64_t{jpegAt_} + jpegLength_);
      return foundAt(end_);
    }
    const auto nearest = std::min_element(queue_.begin(), queue_.end(),
                                          [](auto& a, auto& b) { return a.offset < b.offset; });
    current_ = *nearest;
    queue_.erase(nearest);
    if (current_.offset < position() || current_.count == 0) return unknown();
    return read(current_.kind == Kind::Ifd ? 2 : current_.size, current_.offset - position());
  }

  bool started_ = false;
  bool little_ = true;
  Item current_;
  std::vector<Item> queue_;
  std::vector<std::vector<std::uint32_t>> offsets_, counts_;
  std::size_t ifds_ = 0;
  std::size_t values_ = 0;
  std::uint32_t jpegAt_ = 0;
  std::uint32_t jpegLength_ = 0;
};

}  // namespace

std::unique_ptr<EndFinder> makeTiffEnd() {
  return std::make_unique<TiffEnd>();
}

}  // namespace quendrix::carving
