/*
 * Finds where a gzip member ends by checking its header, then decoding every deflate block's
 * Huffman codes bit by bit while discarding the output, and adding the 8-byte trailer after the
 * final block. feed hands header bytes to header and, once state_ reaches BlockHeader, packs each
 * byte into the bit accumulator acc_ and calls step until it needs more bits. step, lengthSymbol,
 * symbol and blockDone move state_ through each block's parts. Bytes counted in skip_ (the extra
 * field, stored data) are passed over without being looked at.
 */
#include <array>

#include "carving/ends/format_ends.hpp"

namespace quendrix::carving {
namespace {

// A canonical Huffman code of a deflate block: how many codes each length has, and the
// symbols in code order.
struct Huffman {
  // counts[len] is how many codes have each bit length; symbols lists the used symbols sorted by
  // code length, then by symbol value, the order canonical codes are assigned in.
  std::array<std::uint16_t, 16> counts{};
  std::array<std::uint16_t, 320> symbols{};

  // False when the lengths do not form a usable code.
  bool build(const std::uint8_t* lengths, std::size_t n) {
    counts.fill(0);
    for (std::size_t i = 0; i < n; ++i) ++counts[lengths[i]];
    counts[0] = 0;
    int left = 1;
    for (int len = 1; len < 16; ++len) {
      // left counts the codes of this length still free; an incomplete set is accepted, only an
      // over-full one is rejected.
      left = (left << 1) - counts[len];
      if (left < 0) return false;  // more codes than the lengths allow
    }
    std::array<std::uint16_t, 16> offsets{};
    // offsets[len] is where the symbols of that length start within symbols.
    for (int len = 1; len < 15; ++len) offsets[len + 1] = offsets[len] + counts[len];
    for (std::size_t i = 0; i < n; ++i) {
      if (lengths[i] != 0) symbols[offsets[lengths[i]]++] = static_cast<std::uint16_t>(i);
    }
    return true;
  }
};

constexpr std::array<std::uint8_t, 29> kLengthExtra = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                                       2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::array<std::uint8_t, 30> kDistanceExtra = {0, 0, 0,  0,  1,  1,  2,  2,  3,  3,
                                                         4, 4, 5,  5,  6,  6,  7,  7,  8,  8,
                                                         9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
constexpr std::array<std::uint8_t, 19> kCodeLengthOrder = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                                           11, 4,  12, 3, 13, 2, 14, 1, 15};

// gzip: the member header (with its optional fields), then the deflate stream, walked block
// by block and symbol by symbol without keeping any output, then the 8-byte trailer.
class GzipEnd final : public EndFinder {
 public:
  EndState feed(std::span<const std::byte> bytes) override {
    std::size_t i = 0;
    while (i < bytes.size()) {
      if (skip_ > 0) {
        const std::uint64_t n = std::min<std::uint64_t>(skip_, bytes.size() - i);
        skip_ -= n;
        pos_ += n;
        i += static_cast<std::size_t>(n);
        continue;
      }
      const auto c = std::to_integer<std::uint8_t>(bytes[i++]);
      ++pos_;
      // The header states come before BlockHeader in State, so this comparison picks out the
      // member header.
      if (state_ < State::BlockHeader) {
        if (const auto s = header(c); s != EndState::Reading) return s;
        continue;
      }
      acc_ |= static_cast<std::uint64_t>(c) << bits_;
      bits_ += 8;
      for (;;) {
        const Result r = step();
        if (r == Result::More) break;
        // A break in the very first block means the bytes are not deflate at all; a later one only
        // loses the end.
        if (r == Result::Broken) return blocks_ == 0 ? EndState::Invalid : EndState::Unknown;
        if (r == Result::Done) return EndState::Found;
      }
    }
    return EndState::Reading;
  }

 private:
  enum class State {
    Fixed,
    Extra,
    ExtraData,
    Name,
    Comment,
    HeaderCrc,  // the member header
    BlockHeader,
    Stored,
    Dynamic,
    CodeLengths,
    Symbols,
    LengthExtra,
    Distance,
    DistanceExtra,
  };
  enum class Result { Again, More, Broken, Done };

  EndState header(std::uint8_t c) {
    switch (state_) {
      case State::Fixed:
        // The first ten bytes: the two signature bytes, method 8 (deflate), then the flags, whose
        // top three bits must be zero; bytes 4 to 9 are not checked.
        if ((headerAt_ == 0 && c != 0x1F) || (headerAt_ == 1 && c != 0x8B) ||
            (headerAt_ == 2 && c != 8) || (headerAt_ == 3 && (c & 0xE0) != 0)) {
          return EndState::Invalid;
        }
        if (headerAt_ == 3) flags_ = c;
        if (++headerAt_ == 10) nextHeaderField();
        return EndState::Reading;
      case State::Extra:
        extraLength_ |= static_cast<std::uint32_t>(c) << (8 * headerAt_);
        if (++headerAt_ == 2) {
          // Each optional field clears its flag once read, so nextHeaderField moves on to the next
          // one still set.
          flags_ &= ~0x04;
          skip_ = extraLength_;
          nextHeaderField();
        }
        return EndState::Reading;
      case State::Name:
      case State::Comment:
        if (c == 0) {
          flags_ &= state_ == State::Name ? ~0x08 : ~0x10;
          nextHeaderField();
        } else if (++headerAt_ > 65536) {
          return EndState::Invalid;
        }
        return EndState::Reading;
      case State::HeaderCrc:
        if (++headerAt_ == 2) {
          flags_ &= ~0x02;
          nextHeaderField();
        }
        return EndState::Reading;
      default:
        return EndState::Reading;
    }
  }

  // Optional fields come in the order extra, name, comment, header CRC; with none left, the
  // deflate stream begins.
  void nextHeaderField() {
    headerAt_ = 0;
    if (flags_ & 0x04) {
      state_ = State::Extra;
    } else if (flags_ & 0x08) {
      state_ = State::Name;
    } else if (flags_ & 0x10) {
      state_ = State::Comment;
    } else if (flags_ & 0x02) {
      state_ = State::HeaderCrc;
    } else {
      state_ = State::BlockHeader;
    }
  }

  // Bits leave acc_ least significant first, as deflate packs them; with too few bits nothing is
  // taken.
  bool take(unsigned n, std::uint32_t& value) {
    if (bits_ < n) return false;
    value = static_cast<std::uint32_t>(acc_ & ((1ull << n) - 1));
    acc_ >>= n;
    bits_ -= n;
    return true;
  }

  // -1: more bits needed; -2: no such code.
  int decode(const Huffman& h) {
    // Builds code one bit at a time, most significant first; first is the lowest code of the
    // current length and index is where that length's symbols start in symbols. Nothing is
    // consumed until a whole code matches.
    int code = 0, first = 0, index = 0;
    for (unsigned len = 1; len < 16; ++len) {
      if (bits_ < len) return -1;
      code |= static_cast<int>((acc_ >> (len - 1)) & 1);
      const int count = h.counts[len];
      if (code - first < count) {
        acc_ >>= len;
        bits_ -= len;
        return h.symbols[static_cast<std::size_t>(index + code - first)];
      }
      index += count;
      first = (first + count) << 1;
      code <<= 1;
    }
    return -2;
  }

  Result step() {
    std::uint32_t v = 0;
    switch (state_) {
      case State::BlockHeader: {
        if (!take(3, v)) return Result::More;
        final_ = (v & 1) != 0;
        const std::uint32_t type = v >> 1;
        if (type == 0) {
          // A stored block starts on a byte boundary, so the bits left in the current byte are
          // dropped.
          const unsigned drop = bits_ % 8;
          acc_ >>= drop;
          bits_ -= drop;
          state_ = State::Stored;
        } else if (type == 1) {
          fixedTables();
          state_ = State::Symbols;
        } else if (type == 2) {
          state_ = State::Dynamic;
        } else {
          return Result::Broken;
        }
        return Result::Again;
      }
      case State::Stored: {
        if (bits_ < 32) return Result::More;
        take(16, v);
        std::uint32_t inverse = 0;
        take(16, inverse);
        // The length must be the one's complement of the stored inverse: v = 5 needs inverse
        // 0xFFFA.
        if ((v ^ 0xFFFF) != inverse) return Result::Broken;
        // Whole bytes already taken in count towards the stored bytes.
        std::uint64_t left = v;
        while (left > 0 && bits_ >= 8) {
          acc_ >>= 8;
          bits_ -= 8;
          --left;
        }
        skip_ = left;
        return blockDone();
      }
      case State::Dynamic:
        // The three counts take 5, 5 and 4 bits and are read only once all 14 are there, so each
        // take below succeeds.
        if (bits_ < 14) return Result::More;
        take(5, v);
        litCount_ = v + 257;
        take(5, v);
        distCount_ = v + 1;
        take(4, v);
        clCount_ = v + 4;
        if (litCount_ > 286 || distCount_ > 30) return Result::Broken;
        lengths_.fill(0);
        have_ = 0;
        state_ = State::CodeLengths;
        return Result::Again;
      case State::CodeLengths:
        if (have_ < clCount_) {
          if (!take(3, v)) return Result::More;
          // Code-length code lengths arrive in kCodeLengthOrder's order; those not sent stay 0
          // from the fill above.
          lengths_[kCodeLengthOrder[have_++]] = static_cast<std::uint8_t>(v);
          if (have_ == clCount_) {
            if (!codeLengths_.build(lengths_.data(), 19)) return Result::Broken;
            lengths_.fill(0);
            have_ = 0;
            // have_ and lengths_ are reused for the literal and distance code lengths, read next
            // through lengthSymbol.
            clCount_ = 0;  // from here on: the literal and distance lengths
            state_ = State::Symbols;
            readingLengths_ = true;
          }
          return Result::Again;
        }
        return Result::Broken;
      case State::Symbols:
        return readingLengths_ ? lengthSymbol() : symbol();
      case State::LengthExtra:
        if (!take(extra_, v)) return Result::More;
        state_ = State::Distance;
        return Result::Again;
      case State::Distance: {
        const int d = decode(distances_);
        if (d == -1) return Result::More;
        if (d < 0 || d >= 30) return Result::Broken;
        extra_ = kDistanceExtra[static_cast<std::size_t>(d)];
        state_ = State::DistanceExtra;
        return Result::Again;
      }
      case State::DistanceExtra:
        if (!take(extra_, v)) return Result::More;
        state_ = State::Symbols;
        return Result::Again;
      default:
        return Result::Broken;
    }
  }

  Result lengthSymbol() {
    const std::uint32_t total = litCount_ + distCount_;
    std::uint32_t v = 0;
    if (pendingRepeat_ >= 0) {
      // A repeat code waits for its extra bits.
      const unsigned n = pendingRepeat_ == 16 ? 2 : pendingRepeat_ == 17 ? 3 : 7;
      if (!take(n, v)) return Result::More;
      std::uint32_t times = v + (pendingRepeat_ == 16 ? 3 : pendingRepeat_ == 17 ? 3 : 11);
      const std::uint8_t value = pendingRepeat_ == 16 ? lengths_[have_ - 1] : 0;
      pendingRepeat_ = -1;
      // A repeat may not run past the litCount_ + distCount_ lengths being read.
      if (have_ + times > total) return Result::Broken;
      while (times-- > 0) lengths_[have_++] = value;
    } else {
      const int s = decode(codeLengths_);
      if (s == -1) return Result::More;
      if (s < 0) return Result::Broken;
      if (s < 16) {
        lengths_[have_++] = static_cast<std::uint8_t>(s);
      } else {
        if (s == 16 && have_ == 0) return Result::Broken;
        pendingRepeat_ = s;
        return Result::Again;
      }
    }
    if (have_ < total) return Result::Again;
    if (lengths_[256] == 0) return Result::Broken;  // no end-of-block code
    // The literal lengths are the first litCount_ entries of lengths_, the distance lengths the
    // distCount_ after them.
    if (!literals_.build(lengths_.data(), litCount_) ||
        !distances_.build(lengths_.data() + litCount_, distCount_)) {
      return Result::Broken;
    }
    readingLengths_ = false;
    return Result::Again;
  }

  Result symbol() {
    const int s = decode(literals_);
    if (s == -1) return Result::More;
    // Symbols under 256 are literals whose output is not kept; 257 to 285 are lengths, followed by
    // extra bits and a distance code, which are decoded only to pass over them.
    if (s < 0 || s > 285) return Result::Broken;
    if (s < 256) return Result::Again;
    if (s == 256) return blockDone();
    extra_ = kLengthExtra[static_cast<std::size_t>(s - 257)];
    state_ = State::LengthExtra;
    return Result::Again;
  }

  Result blockDone() {
    ++blocks_;
    if (!final_) {
      state_ = State::BlockHeader;
      return Result::Again;
    }
    // The trailer (CRC-32 and size) follows on the next whole byte.
    const unsigned drop = bits_ % 8;
    acc_ >>= drop;
    bits_ -= drop;
    // pos_ counts bytes taken in, of which bits_ / 8 still sit unread in acc_, and skip_ counts
    // bytes of a final stored block still to come: pos_ = 100, bits_ = 16, skip_ = 0 puts the
    // trailer at 98 and the end at 106.
    end_ = pos_ + skip_ - bits_ / 8 + 8;
    return Result::Done;
  }

  void fixedTables() {
    // The fixed code: literals 0-143 take 8 bits, 144-255 take 9, 256-279 take 7 and 280-287 take
    // 8; then all 30 distance codes take 5.
    std::array<std::uint8_t, 320> l{};
    for (int i = 0; i < 144; ++i) l[i] = 8;
    for (int i = 144; i < 256; ++i) l[i] = 9;
    for (int i = 256; i < 280; ++i) l[i] = 7;
    for (int i = 280; i < 288; ++i) l[i] = 8;
    literals_.build(l.data(), 288);
    for (int i = 0; i < 30; ++i) l[i] = 5;
    distances_.build(l.data(), 30);
    readingLengths_ = false;
  }

  State state_ = State::Fixed;
  std::uint32_t headerAt_ = 0;
  std::uint8_t flags_ = 0;
  std::uint32_t extraLength_ = 0;
  std::uint64_t pos_ = 0;   // bytes taken in
  std::uint64_t skip_ = 0;  // bytes to pass over unread
  // Bits taken in but not yet used, least significant first; bits_ is their count.
  std::uint64_t acc_ = 0;
  unsigned bits_ = 0;
  bool final_ = false;
  std::uint64_t blocks_ = 0;
  std::uint32_t litCount_ = 0, distCount_ = 0, clCount_ = 0, have_ = 0;
  unsigned extra_ = 0;
  // -1 while no repeat symbol waits for its extra bits, else the waiting symbol, 16, 17 or 18.
  int pendingRepeat_ = -1;
  bool readingLengths_ = false;
  std::array<std::uint8_t, 320> lengths_{};
  Huffman codeLengths_, literals_, distances_;
};

}  // namespace

std::unique_ptr<EndFinder> makeGzipEnd() {
  return std::make_unique<GzipEnd>();
}

}  // namespace quendrix::carving
