#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

#include <QObject>
#include <QString>

#include "carving/carved_file_writer.hpp"
#include "progress_sink.hpp"
#include "storage/media_removed.hpp"

namespace quendrix::gui {

// What a carving worker reports, turned into signals. It lives on the UI thread and is called
// from the worker's thread, so every signal reaches the window queued. Progress is thinned to a
// few updates a second; finished files are all delivered.
class CarvingBridge : public QObject, public ProgressSink {
  Q_OBJECT
 public:
  explicit CarvingBridge(QObject* parent = nullptr) : QObject(parent) {}

  void progress(std::uint64_t done, std::uint64_t total, std::uint64_t found) override;
  void status(std::string_view text) override;
  void fileFinished(const carving::FinishedFile& file);
  void outputFailed(std::string_view message);

 signals:
  void progressed(qulonglong done, qulonglong total, qulonglong found);
  void statusChanged(const QString& text);
  // pass: 0 General, 1 Omitted.
  void finishedFile(const QString& extension, const QString& name, const QString& path, int pass);
  void outputFailure(const QString& message);

 private:
  std::chrono::steady_clock::time_point lastProgress_{};
};

// Asks the user through the media-removed window, shown on the UI thread while the worker
// waits for the answer.
class MediaRemovedAsker final : public storage::MediaRemovedDecision {
 public:
  explicit MediaRemovedAsker(QObject* uiObject) : uiObject_(uiObject) {}
  storage::MediaRemovedChoice decide() override;

 private:
  QObject* uiObject_;
};

}  // namespace quendrix::gui
