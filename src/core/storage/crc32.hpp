#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace quendrix::storage {

// The CRC-32 of GPT headers and entry arrays (reflected polynomial 0xEDB88320, initial value
// and final XOR all ones).
std::uint32_t crc32(std::span<const std::byte> bytes);

}  // namespace quendrix::storage
