#include "recoverylog/archive_writer.hpp"

#include "text/utf16.hpp"

namespace quendrix::recoverylog {

void ArchiveWriter::word(std::uint16_t value) {
  byte(static_cast<std::uint8_t>(value));
  byte(static_cast<std::uint8_t>(value >> 8));
}

void ArchiveWriter::dword(std::uint32_t value) {
  word(static_cast<std::uint16_t>(value));
  word(static_cast<std::uint16_t>(value >> 16));
}

void ArchiveWriter::qword(std::uint64_t value) {
  dword(static_cast<std::uint32_t>(value));
  dword(static_cast<std::uint32_t>(value >> 32));
}

void ArchiveWriter::string(std::string_view utf8) {
  const std::string units = text::utf8ToUtf16Le(utf8);
  const std::uint64_t count = units.size() / 2;
  byte(0xFF);
  word(0xFFFE);
  if (count < 0xFF) {
    byte(static_cast<std::uint8_t>(count));
  } else if (count < 0xFFFE) {
    byte(0xFF);
    word(static_cast<std::uint16_t>(count));
  } else {
    byte(0xFF);
    word(0xFFFF);
    dword(static_cast<std::uint32_t>(count));
  }
  bytes_ += units;
}

void ArchiveWriter::line(std::string_view utf8) {
  bytes_ += text::utf8ToUtf16Le(utf8);
  word(u'\r');
  word(u'\n');
}

}  // namespace quendrix::recoverylog
