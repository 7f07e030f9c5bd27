/*
 * Runs the Photo window's thumbnail grid over a bounded decode pipeline. addThumbnail appends an
 * item with the placeholder icon and queues a Decode tagged with the current generation and row.
 * startDecodes hands entries to the pool up to its thread count. Each pool task decodes with
 * makeThumbnail and posts placeThumbnail back to the list's thread, which drops stale generations
 * and starts the next decode. Scrolling reorders the queue, and clearing bumps the generation.
 */
#include "thumbnail_list.hpp"

#include <QImageReader>
#include <QPainter>
#include <QScrollBar>
#include <QThread>
#include <algorithm>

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
  // The single-shot timer scrolls to the bottom 200 ms after the first item of a burst, since
  // addThumbnail only starts it when it is idle.
  follow_.setSingleShot(true);
  follow_.setInterval(200);
  connect(&follow_, &QTimer::timeout, this, &QListWidget::scrollToBottom);
  connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &ThumbnailList::preferVisible);
  connect(this, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
    const auto path = item->data(Qt::UserRole).toString();
    if (item->text().isEmpty()) return;
    openWithShell(this, path);
  });
}

// New work is stopped and the queues are emptied before waiting, and waitForDone keeps pool tasks,
// which capture this, from outliving the list.
ThumbnailList::~ThumbnailList() {
  ++generation_;
  queue_.clear();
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
  // Auto-transform is off so the decode matches the size reader.size() reported; an unreadable
  // header gives an invalid size, an empty placement and a null result.
  reader.setAutoTransform(false);
  const QSize size = reader.size();
  const QRect place = thumbnailPlacement(size);
  if (place.isEmpty()) return {};
  // The reader scales while it decodes (a JPEG is decoded at a fraction of its size).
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
  // Reaching kMaxItems empties the list first, so the new item becomes row 0.
  if (count() >= kMaxItems) {
    clearThumbnails();
    emit clearedAtLimit();
  }
  static const QIcon placeholder(QPixmap::fromImage(defaultPicture()));
  auto* item = new QListWidgetItem(placeholder, name);
  item->setData(Qt::UserRole, path);
  item->setToolTip(name);
  addItem(item);
  queue_.push_back({generation_, count() - 1, path});
  startDecodes();
  if (!follow_.isActive()) follow_.start();
}

void ThumbnailList::startDecodes() {
  // Only maxThreadCount decodes are handed to the pool at once; the rest wait in queue_, where
  // preferVisible can still reorder them.
  while (inFlight_ < pool_.maxThreadCount() && !queue_.empty()) {
    Decode next = std::move(queue_.back());
    queue_.pop_back();
    ++inFlight_;
    // next is captured by value because its entry was popped; the result returns through a queued
    // call because widgets may only be touched on the list's thread.
    pool_.start([this, next] {
      const QImage thumbnail = makeThumbnail(next.path);
      QMetaObject::invokeMethod(
          this,
          [this, generation = next.generation, row = next.row, thumbnail] {
            placeThumbnail(generation, row, thumbnail);
          },
          Qt::QueuedConnection);
    });
  }
}

void ThumbnailList::placeThumbnail(quint64 generation, int row, const QImage& image) {
  // Every result lowers inFlight_, even a stale or null one, so decoding continues; a null image
  // leaves the placeholder.
  --inFlight_;
  if (generation == generation_ && !image.isNull()) {
    if (auto* target = item(row)) target->setIcon(QIcon(QPixmap::fromImage(image)));
  }
  startDecodes();
}

void ThumbnailList::preferVisible() {
  if (queue_.size() < 2) return;
  const QRect view = viewport()->rect();
  const QModelIndex first = indexAt(view.topLeft() + QPoint(1, 1));
  if (!first.isValid()) return;
  // Uniform items: the rows in view run from the first one to the one past the last cell.
  const QSize cell = gridSize();
  const int columns = std::max(1, view.width() / std::max(1, cell.width()));
  // Two extra rows cover partly visible ones. Example: a 600 x 400 viewport with 150 x 120 cells
  // gives 4 columns and 5 rows, so 20 rows.
  const int rows = view.height() / std::max(1, cell.height()) + 2;
  const int from = first.row();
  const int to = from + columns * rows;
  // Entries in view move to the back, where startDecodes takes them next; the partition is stable,
  // so the newest stays last within each group.
  std::stable_partition(queue_.begin(), queue_.end(), [from, to](const Decode& decode) {
    return decode.row < from || decode.row >= to;
  });
}

void ThumbnailList::clearThumbnails() {
  // Decodes already in the pool carry the old generation and are dropped when they arrive.
  ++generation_;
  queue_.clear();
  follow_.stop();
  clear();
}

}  // namespace quendrix::gui
