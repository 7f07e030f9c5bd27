#pragma once

#include <QString>

class QWidget;

namespace quendrix::gui {

// Opens a file or folder with the desktop's handler; one that does not exist gives the message
// "Does not exist.".
void openWithShell(QWidget* parent, const QString& path);

}  // namespace quendrix::gui
