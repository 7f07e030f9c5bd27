/*
 * Computes an MD5 digest incrementally. update() buffers input and passes each full 64-byte block
 * to block(), which mixes it into the four-word state. finishHex() pads the message, feeds in the
 * bit length and prints the state as 32 lowercase hex digits. The padding goes through update()
 * like any other byte.
 */
#include "storage/md5.hpp"

#include <bit>
#include <cstring>

namespace quendrix::storage {
namespace {

// One constant per step, used by block() in step order.
constexpr std::array<std::uint32_t, 64> kSine = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};

// One step of a round: the round's function f of b, c and d, the message word and the
// constant, rotated by the step's shift.
template <unsigned Shift>
inline void step(std::uint32_t& a, std::uint32_t b, std::uint32_t f, std::uint32_t word,
                 std::uint32_t constant) {
  // All four rounds share this step shape; only f, the word, the constant and the shift differ.
  a = b + std::rotl(a + f + word + constant, Shift);
}

}  // namespace

Md5::Md5() : state_{0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476} {}

void Md5::block(const std::uint8_t* p) {
  std::array<std::uint32_t, 16> m{};
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(m.data(), p, sizeof m);
  } else {
    for (std::size_t i = 0; i < 16; ++i) {
      m[i] = static_cast<std::uint32_t>(p[4 * i]) |
             (static_cast<std::uint32_t>(p[4 * i + 1]) << 8) |
             (static_cast<std::uint32_t>(p[4 * i + 2]) << 16) |
             (static_cast<std::uint32_t>(p[4 * i + 3]) << 24);
    }
  }
  std::uint32_t a = state_[0], b = state_[1], c = state_[2], d = state_[3];
  // Four rounds of sixteen steps, each step on the next of a, d, c, b in turn; written out
  // four steps at a time so that the compiler sees every index and shift as a constant.
  for (std::size_t i = 0; i < 16; i += 4) {
    // d ^ (b & (c ^ d)) takes c where b has a 1 and d where it has a 0, matching (b & c) | (~b &
    // d) with fewer operations.
    step<7>(a, b, d ^ (b & (c ^ d)), m[i], kSine[i]);
    step<12>(d, a, c ^ (a & (b ^ c)), m[i + 1], kSine[i + 1]);
    step<17>(c, d, b ^ (d & (a ^ b)), m[i + 2], kSine[i + 2]);
    step<22>(b, c, a ^ (c & (d ^ a)), m[i + 3], kSine[i + 3]);
  }
  for (std::size_t i = 16; i < 32; i += 4) {
    // The word index is 5k + 1 mod 16 for step k = i + offset: at i = 16 the steps take words 1,
    // 6, 11 and 0.
    step<5>(a, b, c ^ (d & (b ^ c)), m[(5 * i + 1) % 16], kSine[i]);
    step<9>(d, a, b ^ (c & (a ^ b)), m[(5 * i + 6) % 16], kSine[i + 1]);
    step<14>(c, d, a ^ (b & (d ^ a)), m[(5 * i + 11) % 16], kSine[i + 2]);
    step<20>(b, c, d ^ (a & (c ^ d)), m[(5 * i + 16) % 16], kSine[i + 3]);
  }
  for (std::size_t i = 32; i < 48; i += 4) {
    // Here the index is 3k + 5: at i = 32 the steps take words 5, 8, 11 and 14.
    step<4>(a, b, b ^ c ^ d, m[(3 * i + 5) % 16], kSine[i]);
    step<11>(d, a, a ^ b ^ c, m[(3 * i + 8) % 16], kSine[i + 1]);
    step<16>(c, d, d ^ a ^ b, m[(3 * i + 11) % 16], kSine[i + 2]);
    step<23>(b, c, c ^ d ^ a, m[(3 * i + 14) % 16], kSine[i + 3]);
  }
  for (std::size_t i = 48; i < 64; i += 4) {
    // Here the index is 7k: at i = 48 the steps take words 0, 7, 14 and 5.
    step<6>(a, b, c ^ (b | ~d), m[(7 * i) % 16], kSine[i]);
    step<10>(d, a, b ^ (a | ~c), m[(7 * i + 7) % 16], kSine[i + 1]);
    step<15>(c, d, a ^ (d | ~b), m[(7 * i + 14) % 16], kSine[i + 2]);
    step<21>(b, c, d ^ (c | ~a), m[(7 * i + 21) % 16], kSine[i + 3]);
  }
  // Adding the block's result to the previous state, rather than replacing it, chains the blocks
  // together.
  state_[0] += a;
  state_[1] += b;
  state_[2] += c;
  state_[3] += d;
}

void Md5::update(std::span<const std::byte> bytes) {
  const auto* p = reinterpret_cast<const std::uint8_t*>(bytes.data());
  std::size_t n = bytes.size();
  length_ += n;
  // A partial block is completed first. If it lacks 4 bytes and 10 arrive, 4 complete it, it is
  // hashed, and the other 6 start the next buffer.
  if (buffered_ > 0) {
    const std::size_t take = std::min(n, buffer_.size() - buffered_);
    std::memcpy(buffer_.data() + buffered_, p, take);
    buffered_ += take;
    p += take;
    n -= take;
    if (buffered_ < buffer_.size()) return;
    block(buffer_.data());
    buffered_ = 0;
  }
  for (; n >= 64; n -= 64, p += 64) block(p);
  std::memcpy(buffer_.data(), p, n);
  buffered_ = n;
}

std::string Md5::finishHex() {
  // Taken before padding, since the padding updates below also raise length_.
  const std::uint64_t bits = length_ * 8;
  const std::uint8_t one = 0x80;
  update(std::as_bytes(std::span(&one, 1)));
  const std::uint8_t zero = 0;
  while (buffered_ != 56) update(std::as_bytes(std::span(&zero, 1)));
  std::array<std::uint8_t, 8> tail{};
  for (std::size_t i = 0; i < 8; ++i) tail[i] = static_cast<std::uint8_t>(bits >> (8 * i));
  update(std::as_bytes(std::span(tail)));
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (const std::uint32_t word : state_) {
    for (unsigned i = 0; i < 4; ++i) {
      const auto byte = static_cast<std::uint8_t>(word >> (8 * i));
      out += kHex[byte >> 4];
      out += kHex[byte & 15];
    }
  }
  return out;
}

}  // namespace quendrix::storage
