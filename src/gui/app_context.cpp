#include "app_context.hpp"

#include <QDir>
#include <QFile>

#include "saving/temporary_copies.hpp"

namespace quendrix::gui {

// Removes the temporary copies from a folder by matching file names against kTemporaryCopyPrefix
// followed by a wildcard.
int deleteTemporaryCopies(const QString& folder) {
  int deleted = 0;
  const QDir dir(folder);
  const QString pattern =
      QString::fromUtf8(saving::kTemporaryCopyPrefix.data(),
                        static_cast<qsizetype>(saving::kTemporaryCopyPrefix.size())) +
      QStringLiteral("*");
  // Hidden files are listed too, directories are not; a file that cannot be removed is passed over
  // and not counted.
  for (const auto& name : dir.entryList({pattern}, QDir::Files | QDir::Hidden)) {
    if (QFile::remove(dir.filePath(name))) ++deleted;
  }
  return deleted;
}

}  // namespace quendrix::gui
