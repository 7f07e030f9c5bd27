/*
 * Finds the desktop's disk utility by probing a fixed list of program names on PATH in order,
 * returning the first hit with its display name, or nullopt when none is installed.
 */
#include "disk_utility.hpp"

#include <QStandardPaths>

namespace quendrix::gui {

std::optional<DiskUtility> findDiskUtility() {
  struct Known {
    const char* program;
    const char* name;
  };
  static constexpr Known kKnown[] = {{"gnome-disks", "Disks"},
                                     {"partitionmanager", "KDE Partition Manager"},
                                     {"kdepartitionmanager", "KDE Partition Manager"}};
  for (const auto& known : kKnown) {
    const auto path = QStandardPaths::findExecutable(QString::fromUtf8(known.program));
    if (!path.isEmpty()) return DiskUtility{path, QString::fromUtf8(known.name)};
  }
  return std::nullopt;
}

}  // namespace quendrix::gui
