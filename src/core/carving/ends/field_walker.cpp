/*
 * Drives a FieldWalker subclass: feed skips and gathers bytes across pieces of any size, and take
 * turns each Step from first or parse into the next state.
 */
#include "carving/ends/field_walker.hpp"

#include <algorithm>
#include <cstring>

namespace quendrix::carving {

EndState FieldWalker::take(const Step& step) {
  if (step.state == EndState::Found) {
    // A relative end counts from position_, the offset just past the fields read.
    end_ = step.absolute ? step.skip : position_ + step.skip;
    return EndState::Found;
  }
  if (step.state != EndState::Reading) return step.state;
  // fields_ holds at most kMaxFields bytes, so an empty or larger read cannot be served.
  if (step.read == 0 || step.read > kMaxFields) return EndState::Unknown;
  skipLeft_ = step.skip;
  want_ = step.read;
  have_ = 0;
  return EndState::Reading;
}

EndState FieldWalker::feed(std::span<const std::byte> bytes) {
  if (!started_) {
    started_ = true;
    if (const EndState s = take(first()); s != EndState::Reading) return s;
  }
  std::size_t at = 0;
  while (at < bytes.size()) {
    if (skipLeft_ > 0) {
      const std::uint64_t n = std::min<std::uint64_t>(skipLeft_, bytes.size() - at);
      skipLeft_ -= n;
      position_ += n;
      at += static_cast<std::size_t>(n);
      continue;
    }
    const std::size_t n = std::min(want_ - have_, bytes.size() - at);
    std::memcpy(fields_.data() + have_, bytes.data() + at, n);
    have_ += n;
    at += n;
    position_ += n;
    // The piece ran out mid-field; have_ keeps the partial field for the next feed call.
    if (have_ < want_) break;
    const EndState s = take(parse(std::span<const std::byte>(fields_.data(), want_)));
    if (s != EndState::Reading) return s;
  }
  return EndState::Reading;
}

}  // namespace quendrix::carving
