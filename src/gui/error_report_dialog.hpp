#pragma once

#include <filesystem>

#include <QDialog>
#include <QString>

#include "diagnostics/error_guard.hpp"
#include "diagnostics/error_identity.hpp"

class QTextEdit;

namespace quendrix::gui {

inline constexpr const char* kSupportEmail = "support@quendrix.invalid";

// The "Information" window of a failed step: the composed error message, and the report text
// to copy or mail to support.
class ErrorReportDialog : public QDialog {
  Q_OBJECT
 public:
  ErrorReportDialog(const diagnostics::ErrorIdentity& id, QWidget* parent = nullptr);
  QString reportText() const;
  QString errorMessage() const { return message_; }

 private:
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
