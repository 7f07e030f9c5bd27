/*
 * Shows an error to the user and lets them copy or mail it. ErrorReportDialog builds the bold
 * message and the editable report text from an error identity; Copy puts the report on the
 * clipboard, Contact Support (only when an address exists) opens a mailto link, and the
 * link-styled button shows where to find hardware details. WindowErrorReporter logs each error,
 * then shows the dialog on the UI object's thread and waits until it closes.
 */
#include "error_report_dialog.hpp"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTextEdit>
#include <QThread>
#include <QUrl>
#include <QVBoxLayout>
#include <ctime>

#include "diagnostics/error_log.hpp"
#include "diagnostics/report_text.hpp"
#include "messages.hpp"

namespace quendrix::gui {

ErrorReportDialog::ErrorReportDialog(const diagnostics::ErrorIdentity& id, QWidget* parent)
    : QDialog(parent) {
  setWindowTitle(QStringLiteral("Information"));
  setObjectName(QStringLiteral("errorReportDialog"));
  message_ = QString::fromStdString(diagnostics::composeErrorMessage(id));
  auto* layout = new QVBoxLayout(this);
  auto* message = new QLabel(message_);
  message->setObjectName(QStringLiteral("errorMessage"));
  message->setWordWrap(true);
  QFont bold = message->font();
  bold.setBold(true);
  message->setFont(bold);
  layout->addWidget(message);
  report_ = new QTextEdit;
  report_->setObjectName(QStringLiteral("reportText"));
  report_->setAcceptRichText(false);
  // The report stays plain and editable; copying and mailing read the edit's current text, so the
  // user's changes are included.
  report_->setPlainText(QString::fromStdString(
      diagnostics::composeReportText(message_.toStdString(), kSupportEmail)));
  layout->addWidget(report_, 1);
  auto* howTo = new QPushButton(
      QStringLiteral("Click here to know how to get Hardware and Software details"));
  howTo->setFlat(true);
  howTo->setStyleSheet(QStringLiteral("color: #1a4fa0; text-decoration: underline;"));
  layout->addWidget(howTo, 0, Qt::AlignLeft);
  auto* buttons = new QHBoxLayout;
  auto* copy = new QPushButton(QStringLiteral("Copy Information"));
  copy->setObjectName(QStringLiteral("copyInformation"));
  auto* ok = new QPushButton(QStringLiteral("OK"));
  ok->setDefault(true);
  buttons->addWidget(copy);
  // Without a support address the mail would go nowhere: the button is left out.
  if (hasSupportEmail()) {
    auto* contact = new QPushButton(QStringLiteral("Contact Support"));
    contact->setObjectName(QStringLiteral("contactSupport"));
    buttons->addWidget(contact);
    connect(contact, &QPushButton::clicked, this, &ErrorReportDialog::mailSupport);
  }
  buttons->addStretch();
  buttons->addWidget(ok);
  layout->addLayout(buttons);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(copy, &QPushButton::clicked, this, [this] {
    QApplication::clipboard()->setText(report_->toPlainText());
    showMessage(this, QStringLiteral("Information has been copied successfully."));
  });
  connect(howTo, &QPushButton::clicked, this,
          [this] { showMessage(this, hardwareDetailsAdvice(findDiskUtility())); });
  resize(620, 440);
}

void ErrorReportDialog::mailSupport() {
  QString body = report_->toPlainText();
  // The mail body starts at the first "Error while executing", dropping any text before it;
  // without that phrase the whole report is used.
  const auto from = body.indexOf(QStringLiteral("Error while executing"));
  body = body.mid(from < 0 ? 0 : from).trimmed();
  // Line breaks become %0A and quotes %22 so they survive inside the URL; "\r\n" is replaced first
  // so one Windows line end yields one %0A rather than two.
  body.replace(QStringLiteral("\r\n"), QStringLiteral("%0A"));
  body.replace(QStringLiteral("\n"), QStringLiteral("%0A"));
  body.replace(QStringLiteral("\""), QStringLiteral("%22"));
  QDesktopServices::openUrl(QUrl(QStringLiteral("mailto:") + QString::fromUtf8(kSupportEmail) +
                                 QStringLiteral("?subject= Quendrix (Photo and Video) "
                                                "Question&body=") +
                                 body + QStringLiteral("%0A%0A")));
}

QString ErrorReportDialog::hardwareDetailsAdvice(const std::optional<DiskUtility>& utility) {
  // Without a disk utility on PATH the advice falls back to a terminal command.
  const QString media =
      utility ? QStringLiteral("Open ") + utility->name +
                    QStringLiteral(" > select your Storage Media and take screenshot.")
              : QStringLiteral(
                    "Open a terminal > run 'lsblk -o NAME,SIZE,MODEL,TRAN' > take "
                    "screenshot.");
  return media + QStringLiteral("\n\n\nOpen Settings > About > take screenshot.");
}

QString ErrorReportDialog::reportText() const {
  return report_->toPlainText();
}

WindowErrorReporter::WindowErrorReporter(std::filesystem::path logPath, QObject* uiObject)
    : logPath_(std::move(logPath)), uiObject_(uiObject) {}

void WindowErrorReporter::report(const diagnostics::ErrorIdentity& id, const std::string&) {
  // The log entry is written first, on the calling thread and stamped with the current time,
  // whether or not the dialog can be shown.
  diagnostics::ErrorLog(logPath_).append(id, std::time(nullptr));
  auto show = [&id, this] {
    ErrorReportDialog dialog(id, qobject_cast<QWidget*>(uiObject_));
    dialog.exec();
  };
  // On the UI thread, or without a UI object, the dialog runs at once; a null UI object gives a
  // dialog without a parent. From any other thread the call blocks until the dialog closes, which
  // keeps the captured id alive; calling a blocking queued invoke from the UI thread itself would
  // deadlock, hence the thread check.
  if (uiObject_ == nullptr || QThread::currentThread() == uiObject_->thread()) {
    show();
  } else {
    QMetaObject::invokeMethod(uiObject_, show, Qt::BlockingQueuedConnection);
  }
}

}  // namespace quendrix::gui
