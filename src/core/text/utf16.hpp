#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace quendrix::text {

// UTF-8 text as UTF-16 little-endian bytes. Malformed input bytes become U+FFFD.
std::string utf8ToUtf16Le(std::string_view utf8);

// UTF-16 code units as UTF-8. Surrogate pairs give one code point; a surrogate without its
// partner becomes U+FFFD. Zero units are kept: callers cut names at the terminator first.
std::string utf16ToUtf8(std::u16string_view units);

// UTF-16 little-endian bytes as UTF-8, as utf16ToUtf8. An odd last byte becomes U+FFFD.
std::string utf16LeToUtf8(std::span<const std::uint8_t> bytes);

}  // namespace quendrix::text
