#pragma once

#include <QRect>
#include <QSize>

namespace quendrix::gui {

inline constexpr QSize kThumbnailSize{115, 80};

// Where a picture of the given size lies on the 115 x 80 thumbnail: scaled by
// min(115 / w, 80 / h), filling the width and centred vertically when 115 / w is not greater
// than 80 / h, else filling the height and centred horizontally; whole pixels, truncated.
// An empty rectangle when the picture has no size.
QRect thumbnailPlacement(QSize picture);

}  // namespace quendrix::gui
