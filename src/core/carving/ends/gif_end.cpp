/*
 * Walks a GIF from its header to the trailer byte, asking for a few bytes at a time. expect_ tells
 * parse what the bytes it asked for are, and colour tables and sub-block data are skipped unread.
 */
#include <cstring>

#include "carving/ends/field_walker.hpp"
#include "carving/ends/format_ends.hpp"

namespace quendrix::carving {
namespace {

std::uint8_t byteAt(std::span<const std::byte> f, std::size_t i) {
  return std::to_integer<std::uint8_t>(f[i]);
}

// GIF: header and logical screen, an optional global colour table, then blocks: images
// (descriptor, local table, LZW data in sub-blocks) and extensions (sub-blocks) up to the
// trailer 3B.
class GifEnd final : public FieldWalker {
  enum class Expect { Header, Block, Label, Descriptor, CodeSize, SubBlock };

  Step first() override { return read(13); }
  Step parse(std::span<const std::byte> f) override {
    switch (expect_) {
      case Expect::Header: {
        if (std::memcmp(f.data(), "GIF87a", 6) != 0 && std::memcmp(f.data(), "GIF89a", 6) != 0) {
          return invalid();
        }
        const std::uint8_t flags = byteAt(f, 10);
        expect_ = Expect::Block;
        // Bit 7 of the screen flags marks a global colour table of 3 << (n + 1) bytes, n being the
        // low three bits: n = 7 skips 768 bytes.
        return read(1, (flags & 0x80) ? 3u << ((flags & 7) + 1) : 0);
      }
      case Expect::Block:
        switch (byteAt(f, 0)) {
          case 0x3B:
            // found() with no argument ends the file just past this trailer byte.
            return found();
          case 0x2C:
            expect_ = Expect::Descriptor;
            return read(9);
          case 0x21:
            expect_ = Expect::Label;
            return read(1);
          default:
            return unknown();
        }
      case Expect::Label:
        expect_ = Expect::SubBlock;
        return read(1);
      case Expect::Descriptor: {
        const std::uint8_t flags = byteAt(f, 8);
        expect_ = Expect::CodeSize;
        return read(1, (flags & 0x80) ? 3u << ((flags & 7) + 1) : 0);
      }
      case Expect::CodeSize:
        // Past the header the bytes are known to be a GIF, so a broken block gives Unknown rather
        // than Invalid.
        if (byteAt(f, 0) > 12) return unknown();
        expect_ = Expect::SubBlock;
        return read(1);
      case Expect::SubBlock: {
        const std::uint8_t size = byteAt(f, 0);
        if (size == 0) {
          expect_ = Expect::Block;
          return read(1);
        }
        // Skips this sub-block's data and reads the size byte of the next one; a size of 0 closes
        // the chain.
        return read(1, size);
      }
    }
    return unknown();
  }

  Expect expect_ = Expect::Header;
};

}  // namespace

std::unique_ptr<EndFinder> makeGifEnd() {
  return std::make_unique<GifEnd>();
}

}  // namespace quendrix::carving
