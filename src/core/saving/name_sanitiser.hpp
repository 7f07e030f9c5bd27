#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quendrix::saving {

// The longest name most file systems take, in bytes.
inline constexpr std::size_t kMaxNameBytes = 255;

// Makes one path component out of untrusted text (an extension from a signature file, a
// name read from a directory entry): every '/', '\\', NUL or other control character becomes
// '_', "." and ".." become "_" and "__", the result is cut to maxBytes without splitting a
// UTF-8 sequence, and an empty result becomes "_". The result never names a folder above or
// beside the one it is joined to, and sanitising it again changes nothing.
std::string sanitizeName(std::string_view name, std::size_t maxBytes = kMaxNameBytes);

}  // namespace quendrix::saving
