/*
 * Checks that the path exists, then opens it as a local-file URL with the desktop's handler;
 * otherwise shows a message.
 */
#include "shell_open.hpp"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

#include "messages.hpp"

namespace quendrix::gui {

void openWithShell(QWidget* parent, const QString& path) {
  if (!QFileInfo::exists(path)) {
    showMessage(parent, QString::fromUtf8(kDoesNotExist));
    return;
  }
  QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

}  // namespace quendrix::gui
