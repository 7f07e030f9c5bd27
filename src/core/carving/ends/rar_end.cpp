#include <algorithm>
#include <array>
#include <cstring>

#include "carving/ends/field_walker.hpp"
#include "carving/ends/format_ends.hpp"
#include "storage/little_endian.hpp"

namespace quendrix::carving {
namespace {

constexpr unsigned char kRar4Mark[7] = {'R', 'a', 'r', '!', 0x1A, 0x07, 0x00};
constexpr unsigned char kRar5Mark[8] = {'R', 'a', 'r', '!', 0x1A, 0x07, 0x01, 0x00};

// RAR 4 block types.
constexpr unsigned kRar4Archive = 0x73;
constexpr unsigned kRar4File = 0x74;
constexpr unsigned kRar4NewSub = 0x7A;
constexpr unsigned kRar4End = 0x7B;
constexpr unsigned kRar4LongBlock = 0x8000;  // flag: a 32-bit data size follows the header
constexpr unsigned kRar4Large = 0x0100;      // file flag: the sizes have high 32-bit halves

// RAR 5 header types and flags.
constexpr std::uint64_t kRar5Main = 1;
constexpr std::uint64_t kRar5End = 5;
constexpr std::uint64_t kRar5Extra = 0x1;
constexpr std::uint64_t kRar5Data = 0x2;
constexpr std::uint64_t kRar5MaxHeader = 2u << 20;  // the format's bound on a header's size
constexpr std::size_t kRar5HeadBytes = 64;          // header bytes read: type, flags and two sizes

// A RAR 5 variable-length integer at f[at...]: 7 bits a byte, low bits first. False when it
// runs past the fields or past 64 bits.
bool vint(std::span<const std::byte> f, std::size_t& at, std::uint64_t& value) {
  value = 0;
  for (unsigned shift = 0; shift < 64 && at < f.size(); shift += 7) {
    const auto b = std::to_integer<std::uint64_t>(f[at++]);
    value |= (b & 0x7F) << shift;
    if ((b & 0x80) == 0) return true;
  }
  return false;
}

// RAR archives, version 4 (blocks with a 7-byte base header: CRC, type, flags, size, and a
// data size for file blocks) and version 5 (blocks of a CRC, a header size, the header, and a
// data size named in it). The walk goes block by block from the mark to the end-of-archive
// block, after which the file ends. An archive without that block (RAR before 3.0), or with
// encrypted headers, cannot be followed to its end.
class RarEnd final : public FieldWalker {
  enum class Expect { Mark, Rar4Block, Rar4Sizes, Rar5Crc, Rar5Size, Rar5Head };

  Step first() override { return read(8); }

  Step parse(std::span<const std::byte> f) override {
    switch (expect_) {
      case Expect::Mark:
        if (std::memcmp(f.data(), kRar5Mark, sizeof kRar5Mark) == 0) {
          expect_ = Expect::Rar5Crc;
          return read(4);
        }
        if (std::memcmp(f.data(), kRar4Mark, sizeof kRar4Mark) != 0) return invalid();
        // The 8th byte read is the first of the next block.
        carry_ = f[7];
        blockStart_ = 7;
        expect_ = Expect::Rar4Block;
        return read(6);
      case Expect::Rar4Block:
        return rar4Block(f);
      case Expect::Rar4Sizes: {
        // The file header's packed size (offset 7) and, for large files, its high half (32).
        std::uint64_t data = storage::u32Or0(f, 0);
        if ((flags_ & kRar4Large) != 0 && type_ != 0 && f.size() >= 29) {
          data |= static_cast<std::uint64_t>(storage::u32Or0(f, 25)) << 32;
        }
        return nextRar4(data);
      }
      case Expect::Rar5Crc:
        blockStart_ = position() - 4;
        sizeBytes_ = 0;
        headSize_ = 0;
        expect_ = Expect::Rar5Size;
        return read(1);
      case Expect::Rar5Size: {
        const auto b = std::to_integer<std::uint64_t>(f[0]);
        headSize_ |= (b & 0x7F) << (7 * sizeBytes_);
        ++sizeBytes_;
        if ((b & 0x80) != 0) {
          if (sizeBytes_ == 3) return broken();  // more than the 2 MiB a header may hold
          return read(1);
        }
        if (headSize_ < 2 || headSize_ > kRar5MaxHeader) return broken();
        expect_ = Expect::Rar5Head;
        return read(static_cast<std::size_t>(std::min<std::uint64_t>(headSize_, kRar5HeadBytes)));
      }
      case Expect::Rar5Head:
        return rar5Head(f);
    }
    return unknown();
  }

  // The 7-byte base header of a RAR 4 block; its first byte was read before when f holds 6.
  Step rar4Block(std::span<const std::byte> f) {
    std::array<std::byte, 7> head{};
    if (f.size() == 6) {
      head[0] = carry_;
      std::memcpy(head.data() + 1, f.data(), 6);
    } else {
      std::memcpy(head.data(), f.data(), 7);
    }
    const std::span<const std::byte> h(head);
    type_ = std::to_integer<unsigned>(h[2]);
    flags_ = storage::u16Or0(h, 3);
    headSize_ = storage::u16Or0(h, 5);
    if (type_ < 0x72 || type_ > kRar4End || headSize_ < 7) return broken();
    if (blocks_ == 0 && type_ != kRar4Archive) return broken();
    ++blocks_;
    if (type_ == kRar4End) return foundAt(blockStart_ + headSize_);
    const bool file = type_ == kRar4File || type_ == kRar4NewSub;
    if (file || (flags_ & kRar4LongBlock) != 0) {
      if (headSize_ < 11) return broken();
      // The data size, and for a file block the high half of it, lie in the header.
      const std::uint64_t want = file && (flags_ & kRar4Large) != 0 && headSize_ >= 36 ? 29 : 4;
      if (!file) type_ = 0;
      expect_ = Expect::Rar4Sizes;
      return read(static_cast<std::size_t>(want));
    }
    return nextRar4(0);
  }

  // The next RAR 4 block begins after this block's header and data.
  Step nextRar4(std::uint64_t data) {
    const std::uint64_t next = blockStart_ + headSize_ + data;
    if (next < position()) return broken();
    blockStart_ = next;
    expect_ = Expect::Rar4Block;
    return read(7, next - position());
  }

  Step rar5Head(std::span<const std::byte> f) {
    std::size_t at = 0;
    std::uint64_t type = 0, flags = 0, extra = 0, data = 0;
    if (!vint(f, at, type) || !vint(f, at, flags)) return broken();
    if ((flags & kRar5Extra) != 0 && !vint(f, at, extra)) return broken();
    if ((flags & kRar5Data) != 0 && !vint(f, at, data)) return broken();
    if (type < kRar5Main || type > kRar5End) return broken();
    // Encrypted headers (type 4) hide the rest of the walk.
    if (blocks_ == 0 && type != kRar5Main) return type == 4 ? unknown() : broken();
    ++blocks_;
    const std::uint64_t headerEnd = blockStart_ + 4 + sizeBytes_ + headSize_;
    if (type == kRar5End) return foundAt(headerEnd);
    if (data > kMaxData) return broken();
    expect_ = Expect::Rar5Crc;
    return read(4, headerEnd + data - position());
  }

  // A block that does not hold: the start is no archive, or the walk cannot go on.
  Step broken() { return blocks_ == 0 ? invalid() : unknown(); }

  // A data area larger than this is not believed (RAR files stop well short of it).
  static constexpr std::uint64_t kMaxData = std::uint64_t{1} << 46;

  Expect expect_ = Expect::Mark;
  std::uint64_t blocks_ = 0;  // blocks after the mark that held
  std::uint64_t blockStart_ = 0;
  std::uint64_t headSize_ = 0;
  std::size_t sizeBytes_ = 0;
  unsigned type_ = 0;
  unsigned flags_ = 0;
  std::byte carry_{};
};

}  // namespace

std::unique_ptr<EndFinder> makeRarEnd() {
  return std::make_unique<RarEnd>();
}

}  // namespace quendrix::carving
