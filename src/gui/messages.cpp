/*
 * Wraps QMessageBox so every message and question shares the caption "Message" and a fixed object
 * name. Both run modally through exec() and return only once the box is answered.
 */
#include "messages.hpp"

#include <QMessageBox>

namespace quendrix::gui {

void showMessage(QWidget* parent, const QString& text) {
  QMessageBox box(QMessageBox::Information, QStringLiteral("Message"), text, QMessageBox::Ok,
                  parent);
  box.setObjectName(QStringLiteral("message"));
  box.exec();
}

bool askQuestion(QWidget* parent, const QString& text) {
  QMessageBox box(QMessageBox::Question, QStringLiteral("Message"), text,
                  QMessageBox::Yes | QMessageBox::No, parent);
  box.setObjectName(QStringLiteral("question"));
  box.setDefaultButton(QMessageBox::No);
  return box.exec() == QMessageBox::Yes;
}

}  // namespace quendrix::gui
