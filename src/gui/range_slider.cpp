/*
 * Draws the two-edged sector slider and lets the user drag its edges. Values map linearly to
 * pixels across the width minus an 8-pixel margin on each side. A press chooses the nearer edge
 * and moves it at once, and each move repaints and emits the new edges. Every setter and drag
 * keeps min ≤ start ≤ end ≤ max.
 */
#include "range_slider.hpp"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace quendrix::gui {

namespace {
constexpr int kMargin = 8;
}

RangeSlider::RangeSlider(QWidget* parent) : QWidget(parent) {
  setMinimumHeight(24);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void RangeSlider::setBounds(std::uint64_t minimum, std::uint64_t maximum) {
  min_ = minimum;
  // A maximum below the minimum is raised to it; new bounds reset the edges to the full range.
  max_ = std::max(minimum, maximum);
  start_ = min_;
  end_ = max_;
  update();
}

void RangeSlider::setEdges(std::uint64_t start, std::uint64_t end) {
  start_ = std::clamp(start, min_, max_);
  // End is clamped against the already clamped start, so it can never fall below it.
  end_ = std::clamp(end, start_, max_);
  update();
}

int RangeSlider::xOf(std::uint64_t value) const {
  // At least one pixel, so a very narrow widget never divides by zero.
  const int width = std::max(1, this->width() - 2 * kMargin);
  if (max_ == min_) return kMargin;
  // For example, with a width of 300 the track is 284 pixels; with min 0 and max 1000, the value
  // 500 gives a share of 0.5 and x = 8 + 142 = 150. Long double keeps large sector differences
  // precise.
  const long double share = static_cast<long double>(value - min_) / (max_ - min_);
  return kMargin + static_cast<int>(std::lround(share * width));
}

std::uint64_t RangeSlider::valueAt(int x) const {
  const int width = std::max(1, this->width() - 2 * kMargin);
  // The inverse of xOf: x = 150 on the same track gives 142/284 = 0.5, so the value is 500. Clicks
  // outside the track clamp to min or max.
  const long double share = std::clamp((x - kMargin) / static_cast<long double>(width), 0.0L, 1.0L);
  return min_ + static_cast<std::uint64_t>(std::llround(share * (max_ - min_)));
}

void RangeSlider::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const int mid = height() / 2;
  painter.setPen(Qt::NoPen);
  painter.setBrush(palette().color(QPalette::Mid));
  painter.drawRoundedRect(QRect(kMargin, mid - 3, width() - 2 * kMargin, 6), 3, 3);
  painter.setBrush(isEnabled() ? palette().color(QPalette::Highlight)
                               : palette().color(QPalette::Dark));
  painter.drawRect(QRect(QPoint(xOf(start_), mid - 3), QPoint(xOf(end_), mid + 2)));
  painter.setPen(palette().color(QPalette::Dark));
  painter.setBrush(palette().color(QPalette::Button));
  for (auto value : {start_, end_}) painter.drawRect(QRect(xOf(value) - 4, mid - 9, 8, 18));
}

void RangeSlider::mousePressEvent(QMouseEvent* event) {
  const int x = event->position().toPoint().x();
  // Picks the nearer edge; a tie goes to start.
  dragging_ = std::abs(x - xOf(start_)) <= std::abs(x - xOf(end_)) ? 0 : 1;
  // When the edges coincide, a press to their left moves start and any other press moves end, so
  // the range can widen either way.
  if (start_ == end_) dragging_ = x < xOf(start_) ? 0 : 1;
  // Applying the move on press makes a click jump the chosen edge to the pointer.
  mouseMoveEvent(event);
}

void RangeSlider::mouseMoveEvent(QMouseEvent* event) {
  if (dragging_ < 0) return;
  const auto value = valueAt(event->position().toPoint().x());
  if (dragging_ == 0) {
    start_ = std::min(value, end_);
  } else {
    end_ = std::max(value, start_);
  }
  update();
  emit edgesMoved(start_, end_);
}

}  // namespace quendrix::gui
