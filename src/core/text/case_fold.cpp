/*
 * Decodes UTF-8 into code points and lower-cases the ones foldCodePoint knows, so that
 * containsIgnoringCase can compare the two folded strings. Each input sequence, or each malformed
 * byte, gives exactly one output code point, and no fold expands or merges letters.
 */
#include "text/case_fold.hpp"

#include <cstdint>

namespace quendrix::text {
namespace {

char32_t foldCodePoint(char32_t c) {
  if (c >= U'A' && c <= U'Z') return c + 0x20;
  if (c < 0xC0) return c;
  if (c <= 0xDE && c != 0xD7) return c + 0x20;                  // À to Þ, not ×
  // In these blocks each capital has an even code point and its small letter the next odd one, so
  // setting bit 0 folds it: 0x100 becomes 0x101.
  if (c >= 0x100 && c <= 0x137) return c | 1;                   // Ā ā ... ķ pairs
  // Here the capitals are odd: 0x139 becomes 0x13A, and even values are already small.
  if (c >= 0x139 && c <= 0x148) return (c & 1) ? c + 1 : c;     // Ĺ ĺ ... ň pairs
  if (c >= 0x14A && c <= 0x177) return c | 1;                   // Ŋ ŋ ... ŷ pairs
  if (c == 0x178) return 0xFF;                                  // Ÿ
  if (c >= 0x179 && c <= 0x17E) return (c & 1) ? c + 1 : c;     // Ź ź ... ž pairs
  // 0x3A2 is left out because its lower-case partner 0x3C2 is the final sigma, which has no
  // capital of its own.
  if (c >= 0x391 && c <= 0x3AB && c != 0x3A2) return c + 0x20;  // Greek capitals
  if (c >= 0x410 && c <= 0x42F) return c + 0x20;                // Cyrillic А to Я
  // These capitals sit 0x50 below their small letters: 0x401 becomes 0x451.
  if (c >= 0x400 && c <= 0x40F) return c + 0x50;                // Ѐ to Џ
  return c;
}

}  // namespace

std::u32string foldCase(std::string_view in) {
  std::u32string out;
  out.reserve(in.size());
  std::size_t i = 0;
  while (i < in.size()) {
    const auto c = static_cast<unsigned char>(in[i]);
    // The length comes from the lead byte's high bits; 0 marks a stray continuation byte or a byte
    // of 0xF8 and above.
    std::size_t len = c < 0x80           ? 1
                      : (c >> 5) == 0x6  ? 2
                      : (c >> 4) == 0xE  ? 3
                      : (c >> 3) == 0x1E ? 4
                                         : 0;
    char32_t cp = c;
    bool ok = len != 0 && i + len <= in.size();
    if (ok && len > 1) {
      // 0x7F >> len keeps the lead byte's payload bits: 5 for len 2, 4 for len 3, 3 for len 4.
      cp = c & (0x7F >> len);
      for (std::size_t k = 1; ok && k < len; ++k) {
        const auto cc = static_cast<unsigned char>(in[i + k]);
        ok = (cc & 0xC0) == 0x80;
        cp = (cp << 6) | (cc & 0x3F);
      }
    }
    // For a bad lead byte, a cut-off sequence or a wrong continuation byte, the lead byte alone
    // stands as a code point and decoding goes on at the next byte. Example: a lone 0xC3 gives
    // U+00C3, which folds to 0xE3.
    if (!ok) {
      cp = c;
      len = 1;
    }
    out.push_back(foldCodePoint(cp));
    i += len;
  }
  return out;
}

bool containsIgnoringCase(std::string_view within, std::string_view text) {
  // An empty text is found in any string, since find of an empty string returns 0.
  return foldCase(within).find(foldCase(text)) != std::u32string::npos;
}

}  // namespace quendrix::text
