#include <array>
#include <cstring>

#include "carving/ends/field_walker.hpp"
#include "carving/ends/format_ends.hpp"
#include "storage/little_endian.hpp"

namespace quendrix::carving {
namespace {

// RIFF (AVI, WAV, WebP): "RIFF", the size of what follows, and the form. An AVI over 1 GiB
// goes on with further RIFF "AVIX" lists, each right after the one before.
class RiffEnd final : public FieldWalker {
 public:
  explicit RiffEnd(std::string_view form) { std::memcpy(form_.data(), form.data(), 4); }

 private:
  Step first() override { return read(12); }
  Step parse(std::span<const std::byte> f) override {
    const bool riff = std::memcmp(f.data(), "RIFF", 4) == 0;
    const std::uint64_t size = storage::u32Or0(f, 4);
    if (lists_ == 0) {
      if (std::memcmp(f.data(), "RF64", 4) == 0) return unknown();  // sizes in a ds64 chunk
      if (!riff || std::memcmp(f.data() + 8, form_.data(), 4) != 0 || size < 4) return invalid();
    } else if (!riff || std::memcmp(f.data() + 8, "AVIX", 4) != 0 || size < 4) {
      return foundAt(listEnd_);  // these bytes follow the file
    }
    ++lists_;
    const std::uint64_t rest = size - 4 + (size & 1);
    if (std::memcmp(form_.data(), "AVI ", 4) != 0) return found(rest);
    listEnd_ = position() + rest;
    return read(12, rest);
  }

  std::array<char, 4> form_{};
  std::uint64_t lists_ = 0;
  std::uint64_t listEnd_ = 0;
};

}  // namespace

std::unique_ptr<EndFinder> makeRiffEnd(std::string_view form) {
  return std::make_unique<RiffEnd>(form);
}

}  // namespace quendrix::carving
