#pragma once

#include <QImage>
#include <QListWidget>
#include <QThreadPool>

class QLabel;

namespace quendrix::gui {

// The Photo window's preview: one 115 x 80 thumbnail per finished picture, its name below.
// Pictures are decoded scaled on a small pool off the UI thread; the item shows the default
// picture until its thumbnail arrives, and keeps it when the file cannot be decoded. The list
// is emptied when it reaches 2000 items. Double-click opens the file.
class ThumbnailList : public QListWidget {
  Q_OBJECT
 public:
  static constexpr int kMaxItems = 2000;
  explicit ThumbnailList(QWidget* parent = nullptr);
  ~ThumbnailList() override;

  void addThumbnail(const QString& name, const QString& path);
  // Empties the list; thumbnails still being decoded are dropped when they arrive.
  void clearThumbnails();
  // Pictures queued for decoding whose thumbnails have not been placed yet.
  int pendingDecodes() const { return pending_; }

  static QImage defaultPicture();
  // Decodes and scales one picture; a null image when it cannot be decoded.
  static QImage makeThumbnail(const QString& path);

 signals:
  // Emitted when the 2000-item limit empties the list.
  void clearedAtLimit();

 private:
  void placeThumbnail(quint64 generation, int row, const QImage& image);

  QThreadPool pool_;
  quint64 generation_ = 0;
  int pending_ = 0;
  int added_ = 0;
};

}  // namespace quendrix::gui
