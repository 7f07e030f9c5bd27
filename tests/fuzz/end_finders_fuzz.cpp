// Feeds a mutated file to one end finder, whole and in pieces: the finder must not crash or
// hang, and must decide the same, with the same end, whatever the pieces. (The carving finder
// never writes past the file's extent, wherever a found end lies.)
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string_view>

#include "carving/ends/end_finder.hpp"

namespace {

constexpr std::array<std::string_view, 29> kFormats = {
    "jpg",    "png", "gif", "bmp", "avi", "wav", "webp", "mp4",  "zip", "pdf",
    "sqlite", "bz2", "gz",  "xz",  "7z",  "mkv", "wmv",  "heic", "doc", "flac",
    "ts",     "mpg", "flv", "ogg", "mp3", "tif", "mts",  "rar",  "oga"};

struct Outcome {
  quendrix::carving::EndState state = quendrix::carving::EndState::Reading;
  std::uint64_t end = 0;
};

Outcome run(std::string_view format, std::span<const std::byte> bytes, std::size_t piece) {
  auto finder = quendrix::carving::makeEndFinder(format);
  Outcome o;
  if (!finder) return o;
  for (std::size_t at = 0; at < bytes.size(); at += piece) {
    const std::size_t n = std::min(piece, bytes.size() - at);
    o.state = finder->feed(bytes.subspan(at, n));
    if (o.state != quendrix::carving::EndState::Reading) break;
  }
  if (o.state == quendrix::carving::EndState::Found) o.end = finder->end();
  return o;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const std::string_view format = kFormats[data[0] % kFormats.size()];
  const std::size_t piece = 1 + data[1] % 97;
  const auto bytes = std::as_bytes(std::span(data + 2, size - 2));
  const Outcome whole = run(format, bytes, bytes.size() == 0 ? 1 : bytes.size());
  const Outcome pieces = run(format, bytes, piece);
  if (whole.state != pieces.state || whole.end != pieces.end) std::abort();
  return 0;
}
