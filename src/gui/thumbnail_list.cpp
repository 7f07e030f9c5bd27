#include "thumbnail_list.hpp"

#include <QImageReader>
#include <QThread>
#include <algorithm>
#include <QPainter>

#include "shell_open.hpp"
#include "thumbnail_geometry.hpp"

namespace quendrix::gui {

ThumbnailList::ThumbnailList(QWidget* parent) : QListWidget(parent) {
  setObjectName(QStringLiteral("thumbnailList"));
  setViewMode(QListView::IconMode);
  setIconSize(kThumbnailSize);
  setGridSize(QSize(kThumbnailSize.width() + 35, kThumbnailSize.height() + 40));
  setMovement(QListView::Static);
  setResizeMode(QListView::Adjust);
  setUniformItemSizes(true);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setWordWrap(false);
  setTextElideMode(Qt::ElideMiddle);
  // One core is left to the search; two decoders at most.
  pool_.setMaxThreadCount(std::clamp(QThread::idealThreadCount() - 1, 1, 2));
  // Decoding runs only on CPU time the search leaves (SCHED_IDLE on Linux).
  pool_.setThreadPriority(QThread::IdlePriority);
  connect(this, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
    const auto path = item->data(Qt::UserRole).toString();
    if (item->text().isEmpty()) return;
    openWithShell(this, path);
  });
}

ThumbnailList::~ThumbnailList() {
  ++generation_;
  pool_.clear();
  pool_.waitForDone();
}

QImage ThumbnailList::defaultPicture() {
  static const QImage picture = [] {
    QImage image(kThumbnailSize, QImage::Format_RGB888);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setPen(QColor(0x90, 0x90, 0x90));
    painter.drawRect(QRect(QPoint(0, 0), kThumbnailSize - QSize(1, 1)));
    painter.drawRect(QRect(40, 22, 35, 30));
    painter.drawLine(40, 52, 52, 38);
    painter.drawLine(52, 38, 62, 46);
    painter.drawLine(62, 46, 75, 32);
    return image;
  }();
  return picture;
}

QImage ThumbnailList::makeThumbnail(const QString& path) {
  QImageReader reader(path);
  reader.setAutoTransform(false);
  const QSize size = reader.size();
  const QRect place = thumbnailPlacement(size);
  if (place.isEmpty()) return {};
  reader.setScaledSize(place.size());
  reader.setQuality(100);
  const QImage picture = reader.read();
  if (picture.isNull()) return {};
  QImage canvas(kThumbnailSize, QImage::Format_RGB888);
  canvas.fill(Qt::white);
  QPainter painter(&canvas);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(place, picture);
  return canvas;
}

void ThumbnailList::addThumbnail(const QString& name, const QString& path) {
  if (count() >= kMaxItems) {
    clearThumbnails();
    emit clearedAtLimit();
  }
  static const QIcon placeholder(QPixmap::fromImage(defaultPicture()));
  auto* item = new QListWidgetItem(placeholder, name);
  item->setData(Qt::UserRole, path);
  item->setToolTip(name);
  addItem(item);
  const int row = count() - 1;
  const quint64 generation = generation_;
  ++pending_;
  pool_.start([this, path, row, generation] {
    const QImage thumbnail = makeThumbnail(path);
    QMetaObject::invokeMethod(
        this, [this, generation, row, thumbnail] { placeThumbnail(generation, row, thumbnail); },
        Qt::QueuedConnection);
  });
  if (++added_ % 4 == 0) scrollToBottom();
}

void ThumbnailList::placeThumbnail(quint64 generation, int row, const QImage& image) {
  --pending_;
  if (generation != generation_ || image.isNull()) return;
  if (auto* target = item(row)) target->setIcon(QIcon(QPixmap::fromImage(image)));
}

void ThumbnailList::clearThumbnails() {
  ++generation_;
  clear();
  added_ = 0;
}

}  // namespace quendrix::gui
