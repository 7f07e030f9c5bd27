#include "storage/scan_reader.hpp"

#include <algorithm>

#include "storage/byte_position.hpp"

namespace quendrix::storage {

std::unique_ptr<ScanReader> ScanReader::open(RawDeviceOpener& opener, std::string_view path) {
  auto device = opener.open(path);
  if (!device) return nullptr;
  return std::make_unique<ScanReader>(std::move(device));
}

std::optional<std::size_t> ScanReader::read(SectorNumber firstSector, std::span<std::byte> buffer) {
  auto whole = buffer.first(buffer.size() - buffer.size() % kSectorSize);
  const auto position = sectorRunPosition(firstSector, whole.size());
  if (!position) return std::nullopt;
  auto got = device_->readAt(*position, whole);
  if (!got) return std::nullopt;
  const std::size_t n = std::min(*got, whole.size());
  std::fill(whole.begin() + static_cast<std::ptrdiff_t>(n), whole.end(), std::byte{0});
  return n;
}

}  // namespace quendrix::storage
