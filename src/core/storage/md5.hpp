#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace quendrix::storage {

// MD5 (RFC 1321), fed in pieces of any size; used to fingerprint carved files in reports.
class Md5 {
 public:
  Md5();
  void update(std::span<const std::byte> bytes);
  // The digest as 32 lower-case hex digits; the object is spent afterwards.
  std::string finishHex();

 private:
  void block(const std::uint8_t* p);

  std::array<std::uint32_t, 4> state_;
  std::array<std::uint8_t, 64> buffer_{};
  std::size_t buffered_ = 0;
  std::uint64_t length_ = 0;
};

}  // namespace quendrix::storage
