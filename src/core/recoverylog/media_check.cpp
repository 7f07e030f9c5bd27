/*
 * Locates the media a recovery log was saved from by reading a volume serial back from the devices
 * attached now. A logical volume's serial is read at sector 0 and compared with the serial the
 * media record kept; for a disk, the chosen volume's serial is read at that volume's first sector.
 * The saved device path is tried first, then every other path from the volume or disk list. The
 * lists are callbacks, called only after the saved place fails to match.
 */
#include "recoverylog/media_check.hpp"

#include "storage/volume_serial.hpp"

namespace quendrix::recoverylog {

AttachedMediaCheck::AttachedMediaCheck(storage::RawDeviceOpener& opener, PlaceList volumePaths,
                                       PlaceList diskPaths)
    : opener_(opener), volumePaths_(std::move(volumePaths)), diskPaths_(std::move(diskPaths)) {}

// Each call of the wrapping callbacks returns a copy of the captured list, which never changes
// after construction.
AttachedMediaCheck::AttachedMediaCheck(storage::RawDeviceOpener& opener,
                                       std::vector<std::string> volumePaths,
                                       std::vector<std::string> diskPaths)
    : AttachedMediaCheck(
          opener, [v = std::move(volumePaths)] { return v; },
          [d = std::move(diskPaths)] { return d; }) {}

MediaLocation AttachedMediaCheck::locate(const MediaIdentity& media,
                                         const SelectedVolumeRecord& volume) {
  const bool logical = media.kind == MediaIdentity::Kind::Logical;
  // Example: for a disk whose chosen volume starts at sector 2048, the volume's serial is compared
  // with what is read at sector 2048; a logical volume is compared at sector 0 of its own path.
  const std::uint64_t serial = logical ? media.volumeIdentity : volume.volumeIdentity;
  const std::uint64_t sector = logical ? 0 : volume.firstSector;
  if (storage::volumeSerialAt(opener_, media.devicePath, sector) == serial) {
    return {MediaLocation::Found::AtSavedPlace, media.devicePath, media.diskNumber};
  }
  // A zero serial cannot tell one device from another, so no other place is searched.
  if (serial == 0) return {MediaLocation::Found::Nowhere, {}, 0};
  // The list is fetched here, once per call, and only after the saved place did not match.
  const auto places = logical ? volumePaths_() : diskPaths_();
  for (std::size_t i = 0; i < places.size(); ++i) {
    // The saved place was already read above.
    if (places[i] == media.devicePath) continue;
    if (storage::volumeSerialAt(opener_, places[i], sector) == serial) {
      // The place's index in the list is reported as its number.
      return {MediaLocation::Found::Elsewhere, places[i], static_cast<std::uint16_t>(i)};
    }
  }
  return {MediaLocation::Found::Nowhere, {}, 0};
}

}  // namespace quendrix::recoverylog
