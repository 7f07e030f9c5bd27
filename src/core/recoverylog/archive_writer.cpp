/*
 * Encodes values for ArchiveReader by appending to one byte string: integers little-endian,
 * counted strings as a marker, a variable-width count and UTF-16LE units, lines as units ended by
 * CR LF. ASCII text is widened byte by byte without the UTF-16 conversion.
 */
#include "recoverylog/archive_writer.hpp"

#include "text/utf16.hpp"

namespace quendrix::recoverylog {

namespace {

template <typename T>
void appendLe(std::string& out, T value) {
  char bytes[sizeof(T)];
  for (std::size_t i = 0; i < sizeof(T); ++i) {
    // Shifting by 8 * i picks byte i, least significant first; 0x1234 is written as 34 12.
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

// The text as UTF-16LE units at the end of out; ASCII is widened byte by byte.
void appendUnits(std::string& out, std::string_view utf8) {
  if (!isAscii(utf8)) {
    out += text::utf8ToUtf16Le(utf8);
    return;
  }
  const std::size_t at = out.size();
  out.resize(at + 2 * utf8.size());
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    out[at + 2 * i] = utf8[i];
    out[at + 2 * i + 1] = '\0';
  }
}

std::uint64_t unitCount(std::string_view utf8) {
  if (isAscii(utf8)) return utf8.size();
  // Non-ASCII text is converted to count its units, so a character outside the BMP counts as two.
  return text::utf8ToUtf16Le(utf8).size() / 2;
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
  const std::uint64_t count = unitCount(utf8);
  byte(0xFF);
  word(0xFFFE);
  // A count of 254 takes one byte, 255 takes FF and a WORD, and 0xFFFE takes FF, FFFF and a DWORD,
  // so the values 0xFF and 0xFFFF stay free as escapes the reader tests.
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
  appendUnits(bytes_, utf8);
}

void ArchiveWriter::line(std::string_view utf8) {
  appendUnits(bytes_, utf8);
  // CR and LF are written as WORDs, each one UTF-16LE unit.
  word(u'\r');
  word(u'\n');
}

}  // namespace quendrix::recoverylog
