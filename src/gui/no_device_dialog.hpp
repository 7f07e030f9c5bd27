#pragma once

#include <QDialog>
#include <QTimer>

namespace quendrix::gui {

class DrivePage;

// Shown when a search window's drive tree holds no usable drive: how to connect a memory card
// or a phone as mass storage, "Retry" and "Exit". Retry (also run by a device's arrival) waits
// 3000 ms on a timer, reloads the drive list once, and closes the window when drives are found.
class NoDeviceDialog : public QDialog {
  Q_OBJECT
 public:
  NoDeviceDialog(DrivePage* drives, QWidget* parent = nullptr);

  void retry();
  bool retrying() const { return retrying_; }
  int reloads() const { return reloads_; }
  // The wait before a reload; 3000 ms unless a test shortens it.
  void setReloadDelay(int milliseconds) { wait_.setInterval(milliseconds); }

 private:
  DrivePage* drives_;
  QTimer wait_;
  bool retrying_ = false;
  int reloads_ = 0;
};

}  // namespace quendrix::gui
