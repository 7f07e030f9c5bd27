#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "carving/ends/end_finder.hpp"

namespace quendrix::carving {

// An end finder for formats made of fields with lengths: it asks for a few bytes at a time
// (after skipping the bytes before them) and decides from them what comes next. The bytes
// skipped are never held.
class FieldWalker : public EndFinder {
 public:
  EndState feed(std::span<const std::byte> bytes) final;

 protected:
  static constexpr std::size_t kMaxFields = 256;

  struct Step {
    EndState state = EndState::Reading;
    std::uint64_t skip = 0;  // bytes passed over before the fields, or before the end
    std::size_t read = 0;    // field bytes to read next (1 to kMaxFields)
    bool absolute = false;   // Found: skip is the file's length itself
  };
  // Skip `skip` bytes, then read `count` bytes and hand them to parse.
  static Step read(std::size_t count, std::uint64_t skip = 0) {
    return {EndState::Reading, skip, count};
  }
  // The file ends `after` bytes past the fields just read.
  static Step found(std::uint64_t after = 0) { return {EndState::Found, after, 0}; }
  // The file ends at this offset (which may lie behind the fields just read).
  static Step foundAt(std::uint64_t length) { return {EndState::Found, length, 0, true}; }
  static Step invalid() { return {EndState::Invalid, 0, 0}; }
  static Step unknown() { return {EndState::Unknown, 0, 0}; }

  // The first fields to read, from the start of the file.
  virtual Step first() = 0;
  // The fields asked for; position() is the offset just past them.
  virtual Step parse(std::span<const std::byte> fields) = 0;
  std::uint64_t position() const { return position_; }

 private:
  EndState take(const Step& step);

  bool started_ = false;
  std::uint64_t skipLeft_ = 0;
  std::size_t want_ = 0;
  std::size_t have_ = 0;
  std::uint64_t position_ = 0;  // bytes consumed so far
  std::array<std::byte, kMaxFields> fields_{};
};

// Big-endian reads of fields a FieldWalker was given (their length was asked for).
inline std::uint32_t beField(std::span<const std::byte> f, std::size_t at, std::size_t width) {
  std::uint32_t v = 0;
  for (std::size_t i = 0; i < width && at + i < f.size(); ++i) {
    v = (v << 8) | std::to_integer<std::uint32_t>(f[at + i]);
  }
  return v;
}
inline std::uint64_t be64Field(std::span<const std::byte> f, std::size_t at) {
  return (static_cast<std::uint64_t>(beField(f, at, 4)) << 32) | beField(f, at + 4, 4);
}

}  // namespace quendrix::carving
