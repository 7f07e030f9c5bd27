#include <array>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include "carving/ends/format_ends.hpp"
#include "storage/little_endian.hpp"

namespace quendrix::carving {
namespace {

// ZIP (and OOXML, ODF, EPUB, JAR, APK): the first local header must be sound; the file ends
// after the end-of-central-directory record (and its comment) whose central directory lies
// just before it, counted from the file's start. A nested archive's record does not pass
// that test, so it does not end the outer one.
class ZipEnd final : public EndFinder {
 public:
  EndState feed(std::span<const std::byte> bytes) override {
    for (const std::byte b : bytes) {
      const std::uint64_t at = pos_++;
      if (pos_ <= kHead_.size()) {
        kHead_[at] = b;
        if (pos_ == 30 && !soundStart()) return EndState::Invalid;
        if (pos_ == 30) {
          // The first entry's name follows its header here.
          nameLeft_ = storage::u16Or0(std::span<const std::byte>(kHead_), 26);
          name_.clear();
          continue;
        }
        if (pos_ == kHead_.size()) typeFromMimetype();
      }
      if (nameLeft_ > 0) {
        if (name_.size() < 64) name_.push_back(static_cast<char>(b));
        if (--nameLeft_ == 0) typeFromName();
      } else if (entryHave_ > 0) {
        // The name's length is at bytes 26-27 of a local header; the name follows its 30 bytes.
        ++entryHave_;
        if (entryHave_ == 26) entryLength_ = std::to_integer<std::uint32_t>(b);
        if (entryHave_ == 27) entryLength_ |= std::to_integer<std::uint32_t>(b) << 8;
        if (entryHave_ == 29) {
          nameLeft_ = entryLength_;
          entryHave_ = 0;
          name_.clear();
        }
      }
      if (pos_ <= 30) continue;
      if (commentLeft_ > 0) {
        if (--commentLeft_ == 0) {
          end_ = pos_;
          return EndState::Found;
        }
        continue;
      }
      if (recordHave_ > 0) {
        record_[recordHave_++] = b;
        if (recordHave_ == record_.size()) {
          recordHave_ = 0;
          if (const auto s = record(); s != EndState::Reading) return s;
        }
        continue;
      }
      window_ = (window_ << 8) | std::to_integer<std::uint32_t>(b);
      if (window_ == 0x504B0304u) entryHave_ = 3;  // a local header: its name follows
      if (window_ == 0x504B0506u) {                // "PK\5\6"
        recordStart_ = pos_ - 4;
        std::memcpy(record_.data(), "PK\x05\x06", 4);
        recordHave_ = 4;
      }
    }
    return EndState::Reading;
  }

 private:
  bool soundStart() const {
    std::span<const std::byte> h(kHead_);
    std::size_t at = 0;
    // A split archive's marker stands before the first local header.
    if (std::memcmp(h.data(), "PK\x07\x08", 4) == 0 || std::memcmp(h.data(), "PK00", 4) == 0) {
      at = 4;
    }
    if (std::memcmp(h.data() + at, "PK\x03\x04", 4) != 0) return false;
    const auto version = storage::u16Or0(h, at + 4) & 0xFF;
    const auto method = storage::u16Or0(h, at + 8);
    if (version > 63) return false;
    if (method > 20 && method != 93 && method != 95 && method != 96 && method != 97 &&
        method != 98 && method != 99) {
      return false;
    }
    if (at == 0) {
      const auto nameLength = storage::u16Or0(h, 26);
      if (nameLength == 0 || nameLength > 4096) return false;
    }
    return true;
  }

  EndState record() {
    std::span<const std::byte> r(record_);
    const std::uint64_t size = storage::u32Or0(r, 12);
    const std::uint64_t offset = storage::u32Or0(r, 16);
    const std::uint32_t comment = storage::u16Or0(r, 20);
    if (offset + size != recordStart_ && offset + size + 4 != recordStart_) {
      return EndState::Reading;  // another archive's record, or a stray match
    }
    if (comment == 0) {
      end_ = pos_;
      return EndState::Found;
    }
    commentLeft_ = comment;
    return EndState::Reading;
  }

  // ODF and EPUB store their media type uncompressed as the first entry, "mimetype".
  void typeFromMimetype() {
    const std::string_view head(reinterpret_cast<const char*>(kHead_.data()), kHead_.size());
    if (head.substr(30, 8) != "mimetype") return;
    const std::string_view type = head.substr(38);
    static constexpr std::pair<std::string_view, std::string_view> kTypes[] = {
        {"application/vnd.oasis.opendocument.text", "odt"},
        {"application/vnd.oasis.opendocument.spreadsheet", "ods"},
        {"application/vnd.oasis.opendocument.presentation", "odp"},
        {"application/vnd.oasis.opendocument.graphics", "odg"},
        {"application/epub+zip", "epub"}};
    for (const auto& [mime, ext] : kTypes) {
      if (type.starts_with(mime)) type_ = ext;
    }
  }

  // Office Open XML (a content-types entry and the part folder), Android and Java archives
  // are told by the names of their entries.
  void typeFromName() {
    const std::string_view name(name_);
    if (name == "[Content_Types].xml") contentTypes_ = true;
    if (office_.empty()) {
      if (name.starts_with("word/")) office_ = "docx";
      if (name.starts_with("xl/")) office_ = "xlsx";
      if (name.starts_with("ppt/")) office_ = "pptx";
    }
    if (name == "AndroidManifest.xml") android_ = true;
    if (name == "META-INF/MANIFEST.MF") java_ = true;
  }

 public:
  std::string_view trueType() const override {
    if (type_ != "zip") return type_;
    if (contentTypes_ && !office_.empty()) return office_;
    if (android_) return "apk";
    if (java_) return "jar";
    return type_;
  }

 private:
  std::array<std::byte, 128> kHead_{};
  std::string_view type_ = "zip";
  std::string_view office_;
  bool contentTypes_ = false;
  bool android_ = false;
  bool java_ = false;
  std::string name_;
  std::uint32_t nameLeft_ = 0;
  std::uint32_t entryHave_ = 0;  // bytes of a local header seen, its signature included
  std::uint32_t entryLength_ = 0;
  std::array<std::byte, 22> record_{};
  std::size_t recordHave_ = 0;
  std::uint64_t recordStart_ = 0;
  std::uint32_t commentLeft_ = 0;
  std::uint32_t window_ = 0;
  std::uint64_t pos_ = 0;
};

}  // namespace

std::unique_ptr<EndFinder> makeZipEnd() {
  return std::make_unique<ZipEnd>();
}

}  // namespace quendrix::carving
