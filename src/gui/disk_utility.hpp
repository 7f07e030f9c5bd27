#pragma once

#include <optional>

#include <QString>

namespace quendrix::gui {

// The desktop's disk utility: what "Open Disk Management" starts and what the error report's
// advice names.
struct DiskUtility {
  QString path;  // the executable found on PATH
  QString name;  // as the desktop shows it, "Disks"
};

// The first of gnome-disks, partitionmanager and kdepartitionmanager found on PATH.
std::optional<DiskUtility> findDiskUtility();

}  // namespace quendrix::gui
