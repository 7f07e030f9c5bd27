/*
 * Stands in for the machine the commands run on. The test fills the platform's fields; each call
 * to disks(), volumes() or deviceMonitor() hands out a new provider holding a copy of them, so
 * later edits reach only providers made afterwards. The monitor delivers its events once, in
 * order, then blocks until its stop is requested.
 */
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>
#include <vector>

#include "storage/bus_type.hpp"
#include "storage/disk_provider.hpp"
#include "storage/platform_services.hpp"
#include "storage/volume_provider.hpp"
#include "support/memory_device.hpp"
#include "support/test_paths.hpp"

namespace quendrix::test {

// A disk of the given size with the usual 255 x 63 geometry, on SATA, named "Model<number>".
inline storage::DiskFacts fakeDisk(std::uint32_t number, storage::MediaType media,
                                   std::uint64_t sizeBytes) {
  storage::DiskFacts f;
  f.number = number;
  f.path = "/dev/disk" + std::to_string(number);
  // Geometry comes from the byte size with 512-byte sectors.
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
    // The hook runs before the facts are copied out, so a change it makes to facts shows in this
    // very listing.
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

// Delivers the given events at once, then waits for the stop.
class FakeDeviceMonitor final : public storage::DeviceMonitor {
 public:
  std::vector<storage::DeviceEvent> events;
  std::string startFailure;

  // Answers with whatever the test put in startFailure.
  std::string start() override { return startFailure; }
  void run(const storage::DeviceCallbacks& callbacks, std::stop_token stop) override;
};

// A machine of the test's making: its disks, volumes, device events and in-memory sources.
// Every path opens the opener's one in-memory image.
class FakePlatform final : public storage::PlatformServices {
 public:
  std::vector<std::string> diskPaths;
  FakeDisks diskFacts;
  FakeVolumes volumeFacts;
  std::vector<storage::DeviceEvent> events;
  MemoryOpener memory;

  storage::RawDeviceOpener& opener() override { return memory; }
  std::vector<std::string> systemDiskPaths() override { return diskPaths; }
  // The requested paths are ignored; the same disks come back for any set.
  std::unique_ptr<storage::DiskProvider> disks(const std::vector<std::string>&) override {
    return std::make_unique<FakeDisks>(diskFacts);
  }
  std::unique_ptr<storage::VolumeProvider> volumes(const storage::DevicePathTable&) override {
    return std::make_unique<FakeVolumes>(volumeFacts);
  }
  std::unique_ptr<storage::DeviceMonitor> deviceMonitor() override {
    auto monitor = std::make_unique<FakeDeviceMonitor>();
    // The monitor keeps its own copy of the events.
    monitor->events = events;
    return monitor;
  }
  std::filesystem::path executableFolder() override { return binDir(); }
  std::filesystem::path errorLogPath(const std::filesystem::path& exeFolder) override {
    return exeFolder / "Error_Log.txt";
  }
};

inline void FakeDeviceMonitor::run(const storage::DeviceCallbacks& callbacks,
                                   std::stop_token stop) {
  // Each event goes to the arrival callback when it is an arrival, otherwise to the removal
  // callback; a missing callback drops that event.
  for (const auto& e : events) {
    const auto& callback =
        e.change == storage::DeviceChange::Arrival ? callbacks.onArrival : callbacks.onRemoval;
    if (callback) callback(e);
  }
  std::mutex mutex;
  std::condition_variable_any wake;
  std::unique_lock lock(mutex);
  // The predicate never holds, so this returns only once the stop is requested, at once when it
  // already was.
  wake.wait(lock, stop, [] { return false; });
}

}  // namespace quendrix::test
