/*
 * Checks that Md5 gives the same hex digest however its input is split across update calls.
 */
#include <gtest/gtest.h>

#include <string>

#include "storage/md5.hpp"

namespace quendrix::storage {
namespace {

// The RFC 1321 test suite, fed whole and in odd pieces.
TEST(Md5Test, KnownDigestsWhateverThePieces) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
      {std::string(1000000, 'a'), "7707d6ae4e027c70eea2a935c2296f21"},
  };
  for (const auto& [text, digest] : cases) {
    // Pieces of 1 byte, of 63 bytes (one short of MD5's 64-byte block, so pieces straddle block
    // borders), and of a million bytes (each text in a single call).
    for (const std::size_t piece : {std::size_t{1}, std::size_t{63}, std::size_t{1000000}}) {
      Md5 md5;
      // The empty text makes no update call, so its digest comes from finishHex alone.
      for (std::size_t at = 0; at < text.size(); at += piece) {
        // min trims the last piece to what remains of the text.
        md5.update(std::as_bytes(std::span(text.data() + at, std::min(piece, text.size() - at))));
      }
      EXPECT_EQ(md5.finishHex(), digest) << text.size() << " bytes in pieces of " << piece;
    }
  }
}

}  // namespace
}  // namespace quendrix::storage
