/*
 * Forwards the carving engine's progress, status, finished files and output failures as Qt
 * signals, converting their text to QString. It also asks the media-removed question on the UI
 * object's thread, blocking the calling thread until the user answers.
 */
#include "carving_bridge.hpp"

#include <QMetaObject>
#include <QThread>
#include <QWidget>

#include "media_removed_dialog.hpp"

namespace quendrix::gui {

void CarvingBridge::progress(std::uint64_t done, std::uint64_t total, std::uint64_t found) {
  const auto now = std::chrono::steady_clock::now();
  // Progress is limited to one signal per 100 ms, but a report with done at or past total always
  // goes out, so the final figures are never dropped.
  if (done < total && now - lastProgress_ < std::chrono::milliseconds(100)) return;
  lastProgress_ = now;
  emit progressed(done, total, found);
}

void CarvingBridge::status(std::string_view text) {
  emit statusChanged(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

void CarvingBridge::fileFinished(const carving::FinishedFile& file) {
  // General passes map to 0 and every other pass kind to 1.
  const auto pass = file.pass == carving::PassKind::General ? 0 : 1;
  emit finishedFile(QString::fromUtf8(file.extension.data(), file.extension.size()),
                    QString::fromUtf8(file.name.data(), file.name.size()),
                    QString::fromStdString(file.path.string()), pass);
}

void CarvingBridge::outputFailed(std::string_view message) {
  emit outputFailure(QString::fromUtf8(message.data(), static_cast<qsizetype>(message.size())));
}

storage::MediaRemovedChoice MediaRemovedAsker::decide() {
  // Without a UI object there is no one to ask, so the answer is Cancel.
  auto choice = storage::MediaRemovedChoice::Cancel;
  if (uiObject_ == nullptr) return choice;
  auto ask = [&choice, this] {
    MediaRemovedDialog dialog(qobject_cast<QWidget*>(uiObject_));
    dialog.exec();
    choice = dialog.choice();
  };
  if (QThread::currentThread() == uiObject_->thread()) {
    ask();
  } else {
    // From another thread, BlockingQueuedConnection runs the dialog on the UI object's thread and
    // waits for it, so choice is set before it is returned. The branch above calls the dialog
    // directly on the UI thread, where a blocking queued call would wait on itself.
    QMetaObject::invokeMethod(uiObject_, ask, Qt::BlockingQueuedConnection);
  }
  return choice;
}

}  // namespace quendrix::gui
