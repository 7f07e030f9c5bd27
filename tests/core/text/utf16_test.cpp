/*
 * Tests the UTF-8 and UTF-16 conversions: encoding to little-endian bytes, and decoding from units
 * and from byte strings. It also checks how unpaired surrogates, invalid bytes and odd lengths
 * become replacement characters instead of errors.
 */
#include "text/utf16.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace quendrix::text {
namespace {

TEST(Utf16Test, EncodesBmpSurrogatesAndMalformedInput) {
  EXPECT_EQ(utf8ToUtf16Le("A\xC3\xA9"), std::string("A\0\xE9\0", 4));
  // A four-byte UTF-8 sequence becomes a surrogate pair, with each unit written low byte first.
  EXPECT_EQ(utf8ToUtf16Le("\xF0\x9F\x93\xB7"), std::string("\x3D\xD8\xF7\xDC", 4));
  // An invalid byte yields one replacement unit rather than a failure.
  EXPECT_EQ(utf8ToUtf16Le("\xFF"), std::string("\xFD\xFF", 2));
}

TEST(Utf16Test, DecodesUnitsToUtf8) {
  struct Case {
    std::u16string units;
    std::string utf8;
  };
  const Case cases[] = {
      {u"Readme.txt", "Readme.txt"},
      {u"\u00e9t\u00e9", "\xC3\xA9t\xC3\xA9"},        // two-byte
      {u"\u65e5\u672c", "\xE6\x97\xA5\xE6\x9C\xAC"},  // three-byte
      {u"\U0001F4F7.jpg", "\xF0\x9F\x93\xB7.jpg"},    // surrogate pair
      {std::u16string(1, char16_t(0xD83D)) + u"a",
       "\xEF\xBF\xBD"
       "a"},                                                          // lone high
      {u"a" + std::u16string(1, char16_t(0xDCF7)), "a\xEF\xBF\xBD"},  // lone low
      {std::u16string{char16_t(0xDCF7), char16_t(0xD83D)}, "\xEF\xBF\xBD\xEF\xBF\xBD"},  // reversed
      {std::u16string(1, char16_t(0xD83D)), "\xEF\xBF\xBD"},  // high at the end
      {u"\uFFFF", "\xEF\xBF\xBF"},
  };
  for (const auto& c : cases) EXPECT_EQ(utf16ToUtf8(c.units), c.utf8);
}

TEST(Utf16Test, DecodesLittleEndianBytesAndRoundTrips) {
  const std::vector<std::uint8_t> bytes{0x3D, 0xD8, 0xF7, 0xDC, 'x', 0};
  EXPECT_EQ(utf16LeToUtf8(bytes), "\xF0\x9F\x93\xB7x");
  const std::vector<std::uint8_t> odd{'a', 0, 'b'};
  // A trailing odd byte decodes as a replacement character.
  EXPECT_EQ(utf16LeToUtf8(odd), "a\xEF\xBF\xBD");
  const std::string text = "Ünïcode \xF0\x9F\x93\xB7 name";
  const std::string le = utf8ToUtf16Le(text);
  // Encoding and then decoding returns the original text.
  EXPECT_EQ(utf16LeToUtf8({reinterpret_cast<const std::uint8_t*>(le.data()), le.size()}), text);
}

}  // namespace
}  // namespace quendrix::text
