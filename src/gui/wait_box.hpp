#pragma once

#include <QDialog>
#include <QTimer>

class QProgressBar;

namespace quendrix::gui {

// "Loading required information. Please wait...": a bar advanced by an 80 ms timer while the
// drive list is being built off the UI thread.
class WaitBox : public QDialog {
  Q_OBJECT
 public:
  explicit WaitBox(QWidget* parent = nullptr);
  void start();
  void finish();
  int ticks() const { return ticks_; }

 private:
  QProgressBar* bar_ = nullptr;
  QTimer timer_;
  int ticks_ = 0;
};

}  // namespace quendrix::gui
