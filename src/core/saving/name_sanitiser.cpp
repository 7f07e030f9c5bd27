/*
 * Turns untrusted text into one safe path component of bounded length.
 */
#include "saving/name_sanitiser.hpp"

#include <algorithm>

namespace quendrix::saving {
namespace {

constexpr char kReplacement = '_';

bool refused(unsigned char c) {
  return c < 0x20 || c == 0x7F || c == '/' || c == '\\';
}

bool continuationByte(unsigned char c) {
  return (c & 0xC0) == 0x80;
}

}  // namespace

std::string sanitizeName(std::string_view name, std::size_t maxBytes) {
  // A limit of 0 is taken as 1, so the "_" added below still fits.
  if (maxBytes == 0) maxBytes = 1;
  std::string out;
  out.reserve(std::min(name.size(), maxBytes));
  for (const char ch : name) {
    const auto c = static_cast<unsigned char>(ch);
    out.push_back(refused(c) ? kReplacement : ch);
  }
  if (out.size() > maxBytes) {
    std::size_t cut = maxBytes;
    // Back up to the first byte of the sequence the cut would split.
    while (cut > 0 && continuationByte(static_cast<unsigned char>(out[cut]))) --cut;
    out.resize(cut);
  }
  // Runs after replacing and cutting, so a name that becomes "." only once cut is caught too.
  if (out == "." || out == "..") out.assign(out.size(), kReplacement);
  if (out.empty()) out.push_back(kReplacement);
  return out;
}

}  // namespace quendrix::saving
