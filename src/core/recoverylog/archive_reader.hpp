#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>

namespace quendrix::recoverylog {

// A read past the end of a recovery log, or bytes that are not what the archive encoding
// allows at that place.
class ArchiveError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Reads the values ArchiveWriter writes, in sequence, from bytes held in memory. Every read
// is checked against the bytes left and throws ArchiveError when it cannot be made; a count
// read from the stream never allocates more than the bytes that remain.
class ArchiveReader {
 public:
  explicit ArchiveReader(std::span<const std::byte> bytes) : bytes_(bytes) {}

  std::uint16_t word();
  std::uint32_t dword();
  std::uint64_t qword();
  // A counted Unicode string, as UTF-8.
  std::string string();
  // The same into `text`, whose storage is reused.
  void string(std::string& text);
  // UTF-16LE units up to CR LF, as UTF-8 without the line end.
  std::string line();
  // The next count bytes as they are.
  std::span<const std::byte> raw(std::size_t count) { return take(count); }

  std::size_t position() const { return pos_; }
  std::size_t bytesLeft() const { return bytes_.size() - pos_; }
  bool atEnd() const { return pos_ == bytes_.size(); }

 private:
  std::uint8_t byte();
  std::span<const std::byte> take(std::size_t count);

  std::span<const std::byte> bytes_;
  std::size_t pos_ = 0;
};

}  // namespace quendrix::recoverylog
