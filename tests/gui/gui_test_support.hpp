#pragma once

#include <functional>

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVector>

#include "diagnostics/error_guard.hpp"

namespace quendrix::gui::test {

// Writes a small disk image: each picture starts on its own sector, with zeros between.
// Returns the number of pictures laid in.
int writePictureImage(const QString& path, int pictures);

// Answers the modal windows that open while a test runs: a question gets the next queued
// answer (No when none is queued), a message or any other dialog is accepted. Every text and
// window name it met is kept.
class DialogAnswerer : public QObject {
  Q_OBJECT
 public:
  DialogAnswerer();
  void queueAnswer(bool yes) { answers_.push_back(yes); }
  const QStringList& texts() const { return texts_; }
  const QStringList& windows() const { return windows_; }
  bool sawText(const QString& text) const { return texts_.contains(text); }
  void clear() {
    texts_.clear();
    windows_.clear();
  }

 private:
  void poll();
  QTimer timer_;
  QVector<bool> answers_;
  QStringList texts_;
  QStringList windows_;
};

class CountingReporter final : public diagnostics::ErrorReporter {
 public:
  void report(const diagnostics::ErrorIdentity&, const std::string&) override { ++reports; }
  int reports = 0;
};

}  // namespace quendrix::gui::test
