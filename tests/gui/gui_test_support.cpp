/*
 * Builds picture disk images for GUI tests and answers modal windows by polling the active modal
 * widget every 20 ms. writePictureImage lays alternating JPG and PNG pictures in sector-aligned
 * slots with zero padding. DialogAnswerer's timer, started in its constructor, drives poll, which
 * records each modal's object name and consumes queued answers in the order they were queued.
 */
#include "gui_test_support.hpp"

#include <QApplication>
#include <QBuffer>
#include <QDialog>
#include <QFile>
#include <QImage>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>

namespace quendrix::gui::test {

int writePictureImage(const QString& path, int pictures) {
  QFile file(path);
  // An unopenable file yields 0 with nothing written.
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 0;
  QByteArray disk(64 * 512, '\0');
  for (int i = 0; i < pictures; ++i) {
    // Sizes cycle through five widths and four heights, so neighbouring pictures differ in size as
    // well as colour.
    QImage image(200 + (i % 5) * 40, 120 + (i % 4) * 30, QImage::Format_RGB32);
    image.fill(QColor::fromHsv((i * 70) % 360, 200, 220));
    QPainter painter(&image);
    painter.setBrush(QColor::fromHsv((i * 70 + 180) % 360, 220, 160));
    painter.drawEllipse(image.rect().adjusted(20, 20, -20, -20));
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, i % 2 == 0 ? "JPG" : "PNG", 90);
    disk += bytes;
    // Round up to the next sector and leave zeros between the pictures.
    disk += QByteArray(512 - disk.size() % 512 + 16 * 512, '\0');
  }
  disk += QByteArray(64 * 512, '\0');
  file.write(disk);
  return pictures;
}

DialogAnswerer::DialogAnswerer() {
  timer_.setInterval(20);
  connect(&timer_, &QTimer::timeout, this, &DialogAnswerer::poll);
  timer_.start();
}

void DialogAnswerer::poll() {
  QWidget* modal = QApplication::activeModalWidget();
  // Without a visible modal each tick does nothing, so the timer can run on between dialogs.
  if (modal == nullptr || !modal->isVisible()) return;
  windows_ << modal->objectName();
  if (auto* box = qobject_cast<QMessageBox*>(modal)) {
    texts_ << box->text();
    // Only a box with a Yes button counts as a question and takes a queued answer.
    if (box->button(QMessageBox::Yes) != nullptr) {
      const bool yes = !answers_.isEmpty() && answers_.takeFirst();
      box->button(yes ? QMessageBox::Yes : QMessageBox::No)->click();
    } else {
      box->accept();
    }
    return;
  }
  if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->accept();
}

}  // namespace quendrix::gui::test
