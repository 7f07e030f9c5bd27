/*
 * Builds the no-device window and runs its retry cycle. retry() sets retrying_ and starts a
 * single-shot wait. The wait's timeout counts one reload and starts it on the drive page. The
 * page's loaded signal then ends the retry. Only a load that follows a retry can close the window,
 * and only when drives were found. Exit rejects the dialog.
 */
#include "no_device_dialog.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "diagnostics/report_text.hpp"
#include "drive_page.hpp"

namespace quendrix::gui {

NoDeviceDialog::NoDeviceDialog(DrivePage* drives, QWidget* parent)
    : QDialog(parent), drives_(drives) {
  setObjectName(QStringLiteral("noDeviceDialog"));
  setWindowTitle(QString::fromUtf8(diagnostics::kProductName));
  auto* layout = new QVBoxLayout(this);
  auto* head = new QLabel(QStringLiteral("No storage device found"));
  QFont bold = head->font();
  bold.setBold(true);
  bold.setPointSizeF(bold.pointSizeF() * 1.3);
  head->setFont(bold);
  layout->addWidget(head);
  auto* text = new QLabel(QStringLiteral(
      "Connect the storage media you want to recover data from, then press Retry.\n\n"
      "\u2022 Memory cards: insert the card into the computer's card slot or into a USB card "
      "reader.\n"
      "\u2022 USB sticks and external disks: plug them in directly, not through a hub or an "
      "extension cable.\n"
      "\u2022 Android phones and tablets: connect the USB cable and choose \"Mass Storage\" (USB "
      "storage) as the USB mode; a phone that offers only MTP or PTP cannot be read as a disk.\n\n"
      "Reading disks needs administrator rights: if your disks do not appear, start the program "
      "with 'sudo -E quendrix-gui' or 'pkexec quendrix-gui', or add your user to the 'disk' "
      "group.\n\nThe list is reloaded by itself a few seconds after a device is plugged in."));
  text->setWordWrap(true);
  layout->addWidget(text);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  auto* retryButton = new QPushButton(QStringLiteral("Retry"));
  retryButton->setObjectName(QStringLiteral("retry"));
  auto* exitButton = new QPushButton(QStringLiteral("Exit"));
  exitButton->setObjectName(QStringLiteral("exit"));
  buttons->addWidget(retryButton);
  buttons->addWidget(exitButton);
  layout->addLayout(buttons);
  setMinimumWidth(520);

  wait_.setSingleShot(true);
  wait_.setInterval(3000);
  connect(retryButton, &QPushButton::clicked, this, &NoDeviceDialog::retry);
  connect(exitButton, &QPushButton::clicked, this, &QDialog::reject);
  // reloads_ counts each timeout, one for every reload this window has started.
  connect(&wait_, &QTimer::timeout, this, [this] {
    ++reloads_;
    drives_->reload();
  });
  // Loads not started by a retry, such as the main window's device reload, are ignored here. A
  // retry that finds no drive leaves the window open for another try.
  connect(drives_, &DrivePage::loaded, this, [this](bool holdsDrives) {
    if (!retrying_) return;
    retrying_ = false;
    if (holdsDrives) accept();
  });
}

void NoDeviceDialog::retry() {
  // A Retry while one is already waiting, or while the page is loading, is dropped, so one press
  // starts at most one reload.
  if (retrying_ || drives_->loading()) return;
  retrying_ = true;
  wait_.start();
}

}  // namespace quendrix::gui
