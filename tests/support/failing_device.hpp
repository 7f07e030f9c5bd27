#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <span>
#include <string_view>

#include "storage/raw_device.hpp"
#include "storage/sector.hpp"

namespace quendrix::test {

// Opens through another opener, but every read that touches one of the listed sectors fails,
// as a bad sector of a real disk does. Thread-safe as long as the inner device is.
class FailingSectorsOpener final : public storage::RawDeviceOpener {
 public:
  FailingSectorsOpener(storage::RawDeviceOpener& inner, std::set<storage::SectorNumber> bad)
      : inner_(inner),
        bad_(std::make_shared<const std::set<storage::SectorNumber>>(std::move(bad))) {}

  std::unique_ptr<storage::RawDevice> open(std::string_view path) override {
    auto device = inner_.open(path);
    if (!device) return nullptr;
    return std::make_unique<Device>(std::move(device), bad_);
  }

 private:
  class Device final : public storage::RawDevice {
   public:
    Device(std::unique_ptr<storage::RawDevice> inner,
           std::shared_ptr<const std::set<storage::SectorNumber>> bad)
        : inner_(std::move(inner)), bad_(std::move(bad)) {}
    std::optional<std::size_t> readAt(std::uint64_t offset, std::span<std::byte> out) override {
      const auto first = storage::byteToSector(offset);
      const auto end = storage::byteToSector(offset + out.size() + storage::kSectorSize - 1);
      auto it = bad_->lower_bound(first);
      if (it != bad_->end() && *it < end) return std::nullopt;
      return inner_->readAt(offset, out);
    }
    std::optional<std::uint64_t> sizeBytes() const override { return inner_->sizeBytes(); }

   private:
    std::unique_ptr<storage::RawDevice> inner_;
    std::shared_ptr<const std::set<storage::SectorNumber>> bad_;
  };

  storage::RawDeviceOpener& inner_;
  std::shared_ptr<const std::set<storage::SectorNumber>> bad_;
};

}  // namespace quendrix::test
