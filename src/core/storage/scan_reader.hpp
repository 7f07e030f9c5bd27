#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "storage/raw_device.hpp"
#include "storage/sector.hpp"

namespace quendrix::storage {

// The long scans keep one handle open for the whole scan and read sequentially in whole
// sectors, 512 sectors (256 KiB) a block unless told otherwise.
inline constexpr std::uint32_t kDefaultBlockSectors = 512;
inline constexpr std::size_t kDefaultBlockBytes = kDefaultBlockSectors * kSectorSize;

class ScanReader {
 public:
  explicit ScanReader(std::unique_ptr<RawDevice> device) : device_(std::move(device)) {}

  // Opens the path once; returns nullptr when it cannot be opened.
  static std::unique_ptr<ScanReader> open(RawDeviceOpener& opener, std::string_view path);
  // A reader that remembers the path so that reopen() can open it afresh; it holds no
  // device while the path cannot be opened, and every read fails until a reopen succeeds.
  static std::unique_ptr<ScanReader> openOrDefer(RawDeviceOpener& opener, std::string_view path);

  bool isOpen() const { return device_ != nullptr; }
  // Closes the device and opens the path again. False, with no device, when that fails or
  // the reader does not know its path (then the device it has is kept).
  bool reopen();

  // Reads buffer.size() / 512 whole sectors from firstSector. Returns the number of bytes
  // delivered (a multiple of 512 is asked for; the tail past the device end is zero-filled
  // and not counted), or nullopt when the read failed.
  std::optional<std::size_t> read(SectorNumber firstSector, std::span<std::byte> buffer);

  std::optional<std::uint64_t> sizeBytes() const {
    return device_ ? device_->sizeBytes() : std::nullopt;
  }
  RawDevice& device() { return *device_; }

 private:
  std::unique_ptr<RawDevice> device_;
  RawDeviceOpener* opener_ = nullptr;
  std::string path_;
};

}  // namespace quendrix::storage
