#include "recoverylog/deep_search_log.hpp"

#include <charconv>
#include <string>

namespace quendrix::recoverylog {

namespace {

template <typename T>
bool parse(const std::string& text, T& value) {
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  return ec == std::errc() && ptr == end;
}

}  // namespace

DeepLogFields::FoundVolumeRow foundVolumeRow(const deepsearch::FoundFileSystem& fs) {
  const auto n = [](std::uint64_t v) { return std::to_string(v); };
  return {n(fs.startSector),    n(fs.spf),       n(fs.spc),
          n(fs.rootSectors),    n(fs.rootStart), n(fs.reserve),
          n(fs.cluster0Start),  n(fs.firstFat),  n(fs.secondFat),
          n(fs.totalSectors()), fs.type,         n(fs.endSector)};
}

std::optional<deepsearch::FoundFileSystem> foundFileSystemOf(
    const DeepLogFields::FoundVolumeRow& row) {
  deepsearch::FoundFileSystem fs;
  std::uint64_t total = 0;
  const bool numbers =
      parse(row[0], fs.startSector) && parse(row[1], fs.spf) && parse(row[2], fs.spc) &&
      parse(row[3], fs.rootSectors) && parse(row[4], fs.rootStart) && parse(row[5], fs.reserve) &&
      parse(row[6], fs.cluster0Start) && parse(row[7], fs.firstFat) &&
      parse(row[8], fs.secondFat) && parse(row[9], total) && parse(row[11], fs.endSector);
  if (!numbers) return std::nullopt;
  fs.type = row[10];
  fs.fatLocated = fs.firstFat != 0;
  return fs;
}

}  // namespace quendrix::recoverylog
