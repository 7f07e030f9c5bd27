#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

namespace quendrix::carving {

// What an end finder knows after the bytes it has read.
enum class EndState {
  Reading,  // the structure holds so far; the file goes on
  Found,    // the file ends at end(), which may still lie ahead of the bytes read
  Invalid,  // the bytes at the start are not a file of this format
  Unknown,  // the structure broke off or cannot be followed: the end is not known
};

// Reads one carved file's structure as its bytes stream past, in pieces of any size (one
// byte at a time as well as whole blocks), with a bounded state, and says where the format
// ends the file. Once the state is no longer Reading, feed is not called again.
class EndFinder {
 public:
  virtual ~EndFinder() = default;
  // The next bytes of the file; they follow the bytes of the earlier calls.
  virtual EndState feed(std::span<const std::byte> bytes) = 0;
  // The file's length in bytes, once feed answered Found.
  std::uint64_t end() const { return end_; }
  // The extension (lower case, no dot) the file's content shows it to be, once Found, when
  // formats that share a header are told apart by what follows it; empty otherwise.
  virtual std::string_view trueType() const { return {}; }

 protected:
  std::uint64_t end_ = 0;
};

// The end finder for files of a signature record's extension (with or without its dot, in
// any case); nullptr for a format without one.
std::unique_ptr<EndFinder> makeEndFinder(std::string_view extension);

// Formats whose own headers recur inside a file (a program stream's system header, a
// transport stream's tables, an MP3 frame): such a header inside a file of the same extension
// that goes on over it belongs to that file. Takes the extension lower case, without the dot.
bool headersRecurInside(std::string_view extension);

}  // namespace quendrix::carving
