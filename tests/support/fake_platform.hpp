#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "storage/bus_type.hpp"
#include "storage/disk_provider.hpp"
#include "storage/volume_provider.hpp"

namespace quendrix::test {

// A disk of the given size with the usual 255 x 63 geometry, on SATA, named "Model<number>".
inline storage::DiskFacts fakeDisk(std::uint32_t number, storage::MediaType media,
                                   std::uint64_t sizeBytes) {
  storage::DiskFacts f;
  f.number = number;
  f.path = "/dev/disk" + std::to_string(number);
  f.geometry = storage::DiskGeometry::synthesizedForBytes(sizeBytes, 512);
  f.media = media;
  f.busCode = storage::bus::kSata;
  f.product = "Model" + std::to_string(number);
  f.sizeBytes = sizeBytes;
  return f;
}

// Disks as the test sets them; a hook runs while they are being listed.
class FakeDisks final : public storage::DiskProvider {
 public:
  std::vector<storage::DiskFacts> facts;
  std::function<void()> duringListing;
  std::string name = "studio";

  std::vector<storage::DiskFacts> disks() override {
    if (duringListing) duringListing();
    return facts;
  }
  std::string computerName() override { return name; }
};

class FakeVolumes final : public storage::VolumeProvider {
 public:
  std::vector<storage::VolumeFacts> facts;
  std::vector<storage::VolumeFacts> volumes() override { return facts; }
};

}  // namespace quendrix::test
