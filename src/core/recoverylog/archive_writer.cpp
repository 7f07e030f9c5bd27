#include "recoverylog/archive_writer.hpp"

#include "text/utf16.hpp"

namespace quendrix::recoverylog {

namespace {

template <typename T>
void appendLe(std::string& out, T value) {
  char bytes[sizeof(T)];
  for (std::size_t i = 0; i < sizeof(T); ++i) {
    bytes[i] = static_cast<char>(static_cast<std::uint8_t>(value >> (8 * i)));
  }
  out.append(bytes, sizeof(T));
}

bool isAscii(std::string_view text) {
  for (const char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

// ASCII widened byte by byte to UTF-16LE units at the end of out.
void appendAsciiUnits(std::string& out, std::string_view ascii) {
  const std::size_t at = out.size();
  out.resize(at + 2 * ascii.size());
  char* units = out.data() + at;
  for (const char c : ascii) {
    *units++ = c;
    *units++ = '\0';
  }
}

}  // namespace

void ArchiveWriter::word(std::uint16_t value) {
  appendLe(bytes_, value);
}
void ArchiveWriter::dword(std::uint32_t value) {
  appendLe(bytes_, value);
}
void ArchiveWriter::qword(std::uint64_t value) {
  appendLe(bytes_, value);
}

void ArchiveWriter::string(std::string_view utf8) {
  // Other text is converted once, for its count and its units.
  std::string converted;
  const bool ascii = isAscii(utf8);
  if (!ascii) converted = text::utf8ToUtf16Le(utf8);
  const std::uint64_t count = ascii ? utf8.size() : converted.size() / 2;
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
  if (ascii) {
    appendAsciiUnits(bytes_, utf8);
  } else {
    bytes_ += converted;
  }
}

void ArchiveWriter::line(std::string_view utf8, std::size_t tabs) {
  for (std::size_t i = 0; i < tabs; ++i) word(u'\t');
  if (isAscii(utf8)) {
    appendAsciiUnits(bytes_, utf8);
  } else {
    bytes_ += text::utf8ToUtf16Le(utf8);
  }
  word(u'\r');
  word(u'\n');
}

}  // namespace quendrix::recoverylog
