#pragma once

#include <filesystem>
#include <optional>

#include <QDialog>
#include <QString>

#include "diagnostics/error_guard.hpp"
#include "diagnostics/error_identity.hpp"
#include "disk_utility.hpp"

class QTextEdit;

namespace quendrix::gui {

#ifndef QUENDRIX_SUPPORT_EMAIL
#define QUENDRIX_SUPPORT_EMAIL ""
#endif

// Where users send their reports: set when the program is built (QUENDRIX_SUPPORT_EMAIL). Empty
// by default, and then nothing offers to mail it.
inline constexpr const char* kSupportEmail = QUENDRIX_SUPPORT_EMAIL;
inline constexpr bool hasSupportEmail() {
  return kSupportEmail[0] != '\0';
}

// The "Information" window of a failed step: the composed error message, and the report text
// to copy or mail to support.
class ErrorReportDialog : public QDialog {
  Q_OBJECT
 public:
  ErrorReportDialog(const diagnostics::ErrorIdentity& id, QWidget* parent = nullptr);
  QString reportText() const;
  QString errorMessage() const { return message_; }
  // What "Click here to know how to get Hardware and Software details" shows: how to take a
  // picture of the storage media in the desktop's disk utility, and of the system's details.
  static QString hardwareDetailsAdvice(const std::optional<DiskUtility>& utility);

 private:
  void mailSupport();

  QString message_;
  QTextEdit* report_ = nullptr;
};

// Reports a failed step: appends the entry to Error_Log.txt beside the executable and shows
// the report window on the UI thread; a worker waits until the user has closed it.
class WindowErrorReporter final : public diagnostics::ErrorReporter {
 public:
  WindowErrorReporter(std::filesystem::path logPath, QObject* uiObject);
  void report(const diagnostics::ErrorIdentity& id, const std::string& detail) override;

 private:
  std::filesystem::path logPath_;
  QObject* uiObject_;
};

}  // namespace quendrix::gui
