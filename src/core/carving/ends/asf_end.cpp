#include <cstring>

#include "carving/ends/field_walker.hpp"
#include "carving/ends/format_ends.hpp"
#include "storage/little_endian.hpp"

namespace quendrix::carving {
namespace {

constexpr unsigned char kHeaderGuid[16] = {0x30, 0x26, 0xB2, 0x75, 0x8E, 0x66, 0xCF, 0x11,
                                           0xA6, 0xD9, 0x00, 0xAA, 0x00, 0x62, 0xCE, 0x6C};
constexpr unsigned char kFilePropertiesGuid[16] = {0xA1, 0xDC, 0xAB, 0x8C, 0x47, 0xA9, 0xCF, 0x11,
                                                   0x8E, 0xE4, 0x00, 0xC0, 0x0C, 0x20, 0x53, 0x65};

// ASF (WMV, WMA): the header object holds objects of its own; its file properties object
// gives the whole file's size.
class AsfEnd final : public FieldWalker {
  enum class Expect { Header, Object, FileSize };

  Step first() override { return read(30); }
  Step parse(std::span<const std::byte> f) override {
    switch (expect_) {
      case Expect::Header:
        if (std::memcmp(f.data(), kHeaderGuid, 16) != 0) return invalid();
        headerEnd_ = storage::u64Or0(f, 16);
        if (headerEnd_ < 30 + 24) return invalid();
        expect_ = Expect::Object;
        return read(24);
      case Expect::Object: {
        const std::uint64_t objectStart = position() - 24;
        const std::uint64_t size = storage::u64Or0(f, 16);
        if (size < 24 || objectStart + size > headerEnd_) return unknown();
        if (std::memcmp(f.data(), kFilePropertiesGuid, 16) == 0) {
          expect_ = Expect::FileSize;
          return read(8, 16);  // after the file ID
        }
        return read(24, size - 24);
      }
      case Expect::FileSize: {
        const std::uint64_t size = storage::u64Or0(f, 0);
        if (size < headerEnd_) return unknown();  // 0 while a file is being written
        return foundAt(size);
      }
    }
    return unknown();
  }

  Expect expect_ = Expect::Header;
  std::uint64_t headerEnd_ = 0;
};

}  // namespace

std::unique_ptr<EndFinder> makeAsfEnd() {
  return std::make_unique<AsfEnd>();
}

}  // namespace quendrix::carving
