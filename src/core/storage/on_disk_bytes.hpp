#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <span>
#include <string_view>

namespace quendrix::storage {

// Raw byte runs of on-disk structures, bounds-checked like the little-endian helpers: what
// lies outside the span reads as zeros.

template <std::size_t N>
std::array<char, N> charsAt(std::span<const std::byte> bytes, std::size_t offset) {
  std::array<char, N> out{};
  for (std::size_t i = 0; i < N && offset < bytes.size() && i < bytes.size() - offset; ++i) {
    out[i] = static_cast<char>(std::to_integer<unsigned char>(bytes[offset + i]));
  }
  return out;
}

template <std::size_t N>
std::array<std::byte, N> bytesAt(std::span<const std::byte> bytes, std::size_t offset) {
  std::array<std::byte, N> out{};
  for (std::size_t i = 0; i < N && offset < bytes.size() && i < bytes.size() - offset; ++i) {
    out[i] = bytes[offset + i];
  }
  return out;
}

// Whether the bytes at offset spell text exactly; false when they would leave the span.
inline bool hasTextAt(std::span<const std::byte> bytes, std::size_t offset, std::string_view text) {
  if (offset > bytes.size() || bytes.size() - offset < text.size()) return false;
  return std::equal(text.begin(), text.end(), bytes.begin() + static_cast<std::ptrdiff_t>(offset),
                    [](char c, std::byte b) {
                      return static_cast<unsigned char>(c) == std::to_integer<unsigned char>(b);
                    });
}

}  // namespace quendrix::storage
