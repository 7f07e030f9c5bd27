/*
 * Decodes the recovery-log encoding from an in-memory span with one cursor, pos_: take checks each
 * count against the bytes left before advancing, and every fixed-width, string and raw read goes
 * through it. line instead scans UTF-16LE units for CR LF. Text is turned into UTF-8 with a
 * byte-copy fast path for plain ASCII.
 */
#include "recoverylog/archive_reader.hpp"

#include "storage/little_endian.hpp"
#include "text/utf16.hpp"

namespace quendrix::recoverylog {

namespace {

void unitsToUtf8(std::span<const std::byte> units, std::string& text) {
  // Most names are plain ASCII: their units are copied byte for byte.
  text.resize(units.size() / 2);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto low = std::to_integer<std::uint8_t>(units[2 * i]);
    // One unit above 0x7F throws away the partial copy and converts the whole span with the
    // library.
    if (low >= 0x80 || units[2 * i + 1] != std::byte{0}) {
      text =
          text::utf16LeToUtf8({reinterpret_cast<const std::uint8_t*>(units.data()), units.size()});
      return;
    }
    text[i] = static_cast<char>(low);
  }
}

}  // namespace

std::span<const std::byte> ArchiveReader::take(std::size_t count) {
  if (count > bytesLeft()) throw ArchiveError("read past the end of the log");
  const auto part = bytes_.subspan(pos_, count);
  pos_ += count;
  return part;
}

std::uint8_t ArchiveReader::byte() {
  return *storage::readU8(take(1), 0);
}
std::uint16_t ArchiveReader::word() {
  return *storage::readU16(take(2), 0);
}
std::uint32_t ArchiveReader::dword() {
  return *storage::readU32(take(4), 0);
}
std::uint64_t ArchiveReader::qword() {
  return *storage::readU64(take(8), 0);
}

std::string ArchiveReader::string() {
  std::string text;
  string(text);
  return text;
}

void ArchiveReader::string(std::string& text) {
  // Every counted string begins with the byte 0xFF and the WORD 0xFFFE; anything else is refused.
  if (byte() != 0xFF || word() != 0xFFFE) throw ArchiveError("not a Unicode string");
  // The count widens on escape: bytes FF 2C 01 read a byte 0xFF, then the WORD 0x012C, giving 300
  // units; a WORD 0xFFFF moves on to a DWORD.
  std::uint64_t count = byte();
  if (count == 0xFF) {
    count = word();
    if (count == 0xFFFF) count = dword();
  }
  // Checking against half the bytes left before multiplying keeps count * 2 from overflowing and
  // any string within the log.
  if (count > bytesLeft() / 2) throw ArchiveError("string longer than the log");
  unitsToUtf8(take(static_cast<std::size_t>(count) * 2), text);
}

std::string ArchiveReader::line() {
  const std::size_t start = pos_;
  // Each step needs four bytes, a unit and the next, to test for CR followed by LF.
  for (std::size_t at = start; bytesLeft() - (at - start) >= 4; at += 2) {
    const auto unit = *storage::readU16(bytes_, at);
    if (unit == u'\r' && *storage::readU16(bytes_, at + 2) == u'\n') {
      std::string text;
      unitsToUtf8(bytes_.subspan(start, at - start), text);
      // The cursor moves past CR LF only on success; when no line end is found, pos_ stays where
      // it was.
      pos_ = at + 4;
      return text;
    }
  }
  throw ArchiveError("line without its end");
}

}  // namespace quendrix::recoverylog
