/*
 * Wraps one RawDevice for reads in whole sectors. open requires the path to open now; openOrDefer
 * keeps the opener and path so that reopen can replace the device later, even when the first open
 * failed. read trims the buffer to whole sectors, reads at the first sector's byte position and
 * zero-fills the undelivered tail.
 */
#include "storage/scan_reader.hpp"

#include <algorithm>

namespace quendrix::storage {

std::unique_ptr<ScanReader> ScanReader::open(RawDeviceOpener& opener, std::string_view path) {
  auto device = opener.open(path);
  if (!device) return nullptr;
  return std::make_unique<ScanReader>(std::move(device));
}

std::unique_ptr<ScanReader> ScanReader::openOrDefer(RawDeviceOpener& opener,
                                                    std::string_view path) {
  // opener.open may return null here; the reader is made anyway and its reads fail until a reopen
  // succeeds.
  auto reader = std::make_unique<ScanReader>(opener.open(path));
  reader->opener_ = &opener;
  reader->path_ = std::string(path);
  return reader;
}

bool ScanReader::reopen() {
  // A reader without an opener keeps whatever device it has.
  if (opener_ == nullptr) return isOpen();
  // The old handle is closed before the path is opened again.
  device_.reset();
  device_ = opener_->open(path_);
  return isOpen();
}

std::optional<std::size_t> ScanReader::read(SectorNumber firstSector, std::span<std::byte> buffer) {
  if (!device_) return std::nullopt;
  // A larger sector number would overflow when shifted to a byte position.
  if (firstSector > (~std::uint64_t{0} >> kSectorShift)) return std::nullopt;
  // With 512-byte sectors, a 1300-byte buffer reads 1024 bytes; the last 276 are neither read nor
  // zeroed.
  auto whole = buffer.first(buffer.size() - buffer.size() % kSectorSize);
  auto got = device_->readAt(sectorToByte(firstSector), whole);
  if (!got) return std::nullopt;
  const std::size_t n = std::min(*got, whole.size());
  std::fill(whole.begin() + static_cast<std::ptrdiff_t>(n), whole.end(), std::byte{0});
  return n;
}

}  // namespace quendrix::storage
