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

constexpr unsigned char kStreamPropertiesGuid[16] = {
    0x91, 0x07, 0xDC, 0xB7, 0xB7, 0xA9, 0xCF, 0x11, 0x8E, 0xE6, 0x00, 0xC0, 0x0C, 0x20, 0x53, 0x65};
constexpr unsigned char kAudioMediaGuid[16] = {0x40, 0x9E, 0x69, 0xF8, 0x4D, 0x5B, 0xCF, 0x11,
                                               0xA8, 0xFD, 0x00, 0x80, 0x5F, 0x5C, 0x44, 0x2B};
constexpr unsigned char kVideoMediaGuid[16] = {0xC0, 0xEF, 0x19, 0xBC, 0x4D, 0x5B, 0xCF, 0x11,
                                               0xA8, 0xFD, 0x00, 0x80, 0x5F, 0x5C, 0x44, 0x2B};

// ASF (WMV, WMA): the header object holds objects of its own; its file properties object
// gives the whole file's size, and its stream properties objects the kind of each stream:
// a file with a video stream is a WMV, one with audio streams only a WMA.
class AsfEnd final : public FieldWalker {
  enum class Expect { Header, Object, FileSize, StreamType };

 public:
  std::string_view trueType() const override {
    if (video_) return "wmv";
    if (audio_) return "wma";
    return "asf";
  }

 private:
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
        objectStart_ = position() - 24;
        const std::uint64_t size = storage::u64Or0(f, 16);
        if (size < 24 || objectStart_ + size > headerEnd_) return unknown();
        objectEnd_ = objectStart_ + size;
        if (std::memcmp(f.data(), kFilePropertiesGuid, 16) == 0 && size >= 24 + 24) {
          expect_ = Expect::FileSize;
          return read(8, 16);  // after the file ID
        }
        if (std::memcmp(f.data(), kStreamPropertiesGuid, 16) == 0 && size >= 24 + 16) {
          expect_ = Expect::StreamType;
          return read(16);
        }
        return nextObject();
      }
      case Expect::FileSize:
        fileSize_ = storage::u64Or0(f, 0);
        if (fileSize_ < headerEnd_) return unknown();  // 0 while a file is being written
        return nextObject();
      case Expect::StreamType:
        if (std::memcmp(f.data(), kVideoMediaGuid, 16) == 0) video_ = true;
        if (std::memcmp(f.data(), kAudioMediaGuid, 16) == 0) audio_ = true;
        return nextObject();
    }
    return unknown();
  }

  // The object after the one at objectStart_, or the end of the header and so of the walk.
  Step nextObject() {
    if (objectEnd_ >= headerEnd_) {
      if (fileSize_ == 0) return unknown();
      return foundAt(fileSize_);
    }
    expect_ = Expect::Object;
    return read(24, objectEnd_ - position());
  }

  Expect expect_ = Expect::Header;
  std::uint64_t headerEnd_ = 0;
  std::uint64_t objectStart_ = 0;
  std::uint64_t objectEnd_ = 0;
  std::uint64_t fileSize_ = 0;
  bool video_ = false;
  bool audio_ = false;
};

}  // namespace

std::unique_ptr<EndFinder> makeAsfEnd() {
  return std::make_unique<AsfEnd>();
}

}  // namespace quendrix::carving
