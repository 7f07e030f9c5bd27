#include "screen_fit.hpp"

#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace quendrix::gui {

QRect fitWithin(const QRect& geometry, const QSize& minimum, const QRect& available) {
  const QSize size = geometry.size().boundedTo(available.size()).expandedTo(minimum);
  // A window larger than the area keeps its top-left corner in the area.
  const int x =
      std::max(available.left(), std::min(geometry.left(), available.right() + 1 - size.width()));
  const int y =
      std::max(available.top(), std::min(geometry.top(), available.bottom() + 1 - size.height()));
  return {QPoint(x, y), size};
}

void fitToScreen(QWidget* window) {
  const auto* screen = window->screen();
  if (screen == nullptr) return;
  // The frame's geometry would need the window to be shown; the client area is close enough.
  const QRect fitted =
      fitWithin(window->geometry(), window->minimumSizeHint(), screen->availableGeometry());
  if (fitted == window->geometry()) return;
  // A window not shown yet keeps its placement to the window manager.
  if (window->isVisible()) {
    window->setGeometry(fitted);
  } else {
    window->resize(fitted.size());
  }
}

}  // namespace quendrix::gui
