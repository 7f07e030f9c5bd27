#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace quendrix::recoverylog {

// Builds the byte stream of a recovery log: little-endian WORD, DWORD and QWORD values,
// counted Unicode strings and raw UTF-16LE lines, appended in call order.
class ArchiveWriter {
 public:
  void word(std::uint16_t value);
  void dword(std::uint32_t value);
  void qword(std::uint64_t value);
  // 0xFF, the WORD 0xFFFE, the number of UTF-16 units (one byte below 0xFF; 0xFF and a WORD
  // below 0xFFFE; 0xFFFF and a DWORD otherwise), then the units without a terminator.
  // The text is UTF-8.
  void string(std::string_view utf8);
  // `tabs` tab characters, the text as UTF-16LE units, then CR LF; no count in front.
  void line(std::string_view utf8, std::size_t tabs = 0);
  // Bytes as they are, without a count.
  void raw(std::string_view bytes) { bytes_.append(bytes); }

  void reserve(std::size_t bytes) { bytes_.reserve(bytes); }
  const std::string& bytes() const { return bytes_; }
  std::string take() { return std::move(bytes_); }

 private:
  void byte(std::uint8_t value) { bytes_.push_back(static_cast<char>(value)); }
  std::string bytes_;
};

}  // namespace quendrix::recoverylog
