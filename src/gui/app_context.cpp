#include "app_context.hpp"

#include <QDir>
#include <QFile>

namespace quendrix::gui {

int deleteTemporaryCopies(const QString& folder) {
  int deleted = 0;
  const QDir dir(folder);
  for (const auto& name : dir.entryList({QStringLiteral("QVXC*")}, QDir::Files | QDir::Hidden)) {
    if (QFile::remove(dir.filePath(name))) ++deleted;
  }
  return deleted;
}

}  // namespace quendrix::gui
