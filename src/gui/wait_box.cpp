/*
 * Shows a modal box whose progress bar cycles endlessly; start() resets it and sets it running,
 * and finish() stops it and hides it.
 */
#include "wait_box.hpp"

#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

#include "diagnostics/report_text.hpp"

namespace quendrix::gui {

WaitBox::WaitBox(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("waitBox"));
  setWindowTitle(QString::fromUtf8(diagnostics::kProductName));
  setModal(true);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(QStringLiteral("Loading required information. Please wait...")));
  bar_ = new QProgressBar;
  bar_->setRange(0, 100);
  bar_->setTextVisible(false);
  layout->addWidget(bar_);
  setMinimumWidth(380);
  timer_.setInterval(80);
  connect(&timer_, &QTimer::timeout, this, [this] {
    ++ticks_;
    // ticks_ % 101 runs the bar from 0 to 100 and then wraps: tick 100 shows 100, and tick 101
    // shows 0.
    bar_->setValue(ticks_ % 101);
  });
}

void WaitBox::start() {
  ticks_ = 0;
  bar_->setValue(0);
  timer_.start();
  show();
  raise();
}

void WaitBox::finish() {
  timer_.stop();
  hide();
}

}  // namespace quendrix::gui
