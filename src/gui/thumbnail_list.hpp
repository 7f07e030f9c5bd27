#pragma once

#include <vector>

#include <QImage>
#include <QListWidget>
#include <QThreadPool>
#include <QTimer>

class QLabel;

namespace quendrix::gui {

// The Photo window's preview: one 115 x 80 thumbnail per finished picture, its name below.
// Pictures are decoded scaled on a small pool of idle-priority threads, so that decoding only
// takes time the search leaves. At most one picture per decoder is handed to the pool; the rest
// wait in a queue from which the pictures in view, then the newest, are taken first. The item
// shows the default picture until its thumbnail arrives, and keeps it when the file cannot be
// decoded. The list is emptied when it reaches 2000 items. Double-click opens the file.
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
  int pendingDecodes() const { return static_cast<int>(queue_.size()) + inFlight_; }

  static QImage defaultPicture();
  // Decodes and scales one picture; a null image when it cannot be decoded.
  static QImage makeThumbnail(const QString& path);

 signals:
  // Emitted when the 2000-item limit empties the list.
  void clearedAtLimit();

 private:
  struct Decode {
    quint64 generation = 0;
    int row = 0;
    QString path;
  };
  void startDecodes();
  void placeThumbnail(quint64 generation, int row, const QImage& image);
  // Moves the queued pictures now in view to the front of the queue.
  void preferVisible();

  QThreadPool pool_;
  // Taken from the back: the newest picture, or one the user scrolled to.
  std::vector<Decode> queue_;
  int inFlight_ = 0;
  quint64 generation_ = 0;
  // Following the newest item is done a few times a second, not for every item: each scroll
  // lays out the whole list.
  QTimer follow_;
};

}  // namespace quendrix::gui
