#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "recoverylog/recovery_log.hpp"
#include "storage/raw_device.hpp"

namespace quendrix::recoverylog {

// Where the media a log was saved from are now.
struct MediaLocation {
  enum class Found { AtSavedPlace, Elsewhere, Nowhere };
  Found found = Found::Nowhere;
  std::string devicePath;        // Elsewhere: where they are now
  std::uint16_t diskNumber = 0;  // Elsewhere, for a disk: its number now
};

// Finds the media of a log among what is attached now.
class MediaCheck {
 public:
  virtual ~MediaCheck() = default;
  virtual MediaLocation locate(const MediaIdentity& media, const SelectedVolumeRecord& volume) = 0;
};

// The media check over device paths: a logical volume is recognised by the serial in the boot
// sector at its device path, a disk by the serial of the chosen volume at its first sector.
// When the saved place holds something else (or cannot be opened), the other volumes and the
// disks (numbered by their place in the list) are searched for the serial. A log whose volume
// had no recognisable serial (0) is accepted at its saved place and searched nowhere else.
class AttachedMediaCheck final : public MediaCheck {
 public:
  // The device paths of the volumes and of the disks attached now, asked for only when the
  // media are not at their saved place.
  using PlaceList = std::function<std::vector<std::string>()>;
  AttachedMediaCheck(storage::RawDeviceOpener& opener, PlaceList volumePaths, PlaceList diskPaths);
  AttachedMediaCheck(storage::RawDeviceOpener& opener, std::vector<std::string> volumePaths,
                     std::vector<std::string> diskPaths);
  MediaLocation locate(const MediaIdentity& media, const SelectedVolumeRecord& volume) override;

 private:
  storage::RawDeviceOpener& opener_;
  PlaceList volumePaths_;
  PlaceList diskPaths_;
};

}  // namespace quendrix::recoverylog
