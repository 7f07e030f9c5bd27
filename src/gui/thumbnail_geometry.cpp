/*
 * Computes where a picture lands on the fixed thumbnail canvas, keeping its aspect ratio.
 */
#include "thumbnail_geometry.hpp"

namespace quendrix::gui {

QRect thumbnailPlacement(QSize picture) {
  if (picture.width() <= 0 || picture.height() <= 0) return {};
  const double byWidth = static_cast<double>(kThumbnailSize.width()) / picture.width();
  const double byHeight = static_cast<double>(kThumbnailSize.height()) / picture.height();
  const double scale = byWidth < byHeight ? byWidth : byHeight;
  const double width = picture.width() * scale;
  const double height = picture.height() * scale;
  int x = 0, y = 0;
  // Example: a 230 x 80 picture gives byWidth 0.5 and byHeight 1.0, so scale 0.5 and a 115 x 40
  // image at y = (80 - 40) * 0.5 = 20.
  if (byWidth <= byHeight) {
    y = static_cast<int>((kThumbnailSize.height() - height) * 0.5);
  } else {
    x = static_cast<int>((kThumbnailSize.width() - width) * 0.5);
  }
  return {x, y, static_cast<int>(width), static_cast<int>(height)};
}

}  // namespace quendrix::gui
