#pragma once

#include <QRect>
#include <QSize>

class QWidget;

namespace quendrix::gui {

// The smallest screen the windows are laid out for, in device-independent pixels; Qt's
// high-DPI scaling turns them into the screen's own.
inline constexpr QSize kSmallestScreen{1024, 768};

// A window's geometry fitted into a screen's available area: no larger than the area (its
// minimum size permitting) and moved inside it.
QRect fitWithin(const QRect& geometry, const QSize& minimum, const QRect& available);

// Fits a top-level window to the available area of its screen.
void fitToScreen(QWidget* window);

}  // namespace quendrix::gui
