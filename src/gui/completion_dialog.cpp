/*
 * Builds the window shown when a search ends. headline() is static and picks the opening sentence
 * from the search mode and whether the search was stopped. The constructor puts that sentence in
 * enlarged bold above a fixed list of advice lines, an optional support line and a right-aligned
 * OK button that closes the dialog as accepted.
 */
#include "completion_dialog.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "carving/search_checks.hpp"
#include "diagnostics/report_text.hpp"
#include "error_report_dialog.hpp"

namespace quendrix::gui {

// Basic and Deep share one sentence with the mode's name spliced in; e.g. Deep with stopped true
// gives "Recovery is stopped in Deep Search Mode, use other search mode to recover your data."
// Every other mode falls to the default branch and shows the core's stopped or completed message
// unchanged.
QString CompletionDialog::headline(SearchMode mode, bool stopped) {
  switch (mode) {
    case SearchMode::Basic:
    case SearchMode::Deep: {
      const QString name = mode == SearchMode::Basic ? QStringLiteral("Basic Search Mode")
                                                     : QStringLiteral("Deep Search Mode");
      const QString start = stopped ? QStringLiteral("Recovery is stopped in ")
                                    : QStringLiteral("Recovery is completed in ");
      return start + name + QStringLiteral(", use other search mode to recover your data.");
    }
    default:
      return QString::fromUtf8(stopped ? carving::kSearchStoppedMessage
                                       : carving::kSearchCompletedMessage);
  }
}

CompletionDialog::CompletionDialog(SearchMode mode, bool stopped, QWidget* parent)
    : QDialog(parent) {
  setWindowTitle(QString::fromUtf8(diagnostics::kProductName));
  setObjectName(QStringLiteral("completionDialog"));
  auto* layout = new QVBoxLayout(this);
  auto* head = new QLabel(headline(mode, stopped));
  head->setObjectName(QStringLiteral("headline"));
  head->setWordWrap(true);
  QFont big = head->font();
  big.setBold(true);
  // Scales the label's inherited point size by 1.2, so a 10 pt default becomes 12 pt.
  big.setPointSizeF(big.pointSizeF() * 1.2);
  head->setFont(big);
  layout->addWidget(head);
  // Each call appends one word-wrapped label below the previous one, so the order of the calls
  // below is the order on screen; bold is used only for the "Important:" heading.
  auto addText = [layout](const QString& text, bool bold = false) {
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    if (bold) {
      QFont font = label->font();
      font.setBold(true);
      label->setFont(font);
    }
    layout->addWidget(label);
  };
  addText(
      QStringLiteral("In recovery results, if you do not find the files that you are trying "
                     "to recover:"));
  addText(QStringLiteral("Important:"), true);
  addText(
      QStringLiteral("1. All recovery modes of Quendrix use different techniques and algorithm "
                     "to recover data in different data loss cases. Go to main screen of the "
                     "software and try using other recovery modes of Quendrix."));
  addText(
      QStringLiteral("2. Make sure that your storage media is connected properly to your "
                     "computer and you have sufficient user access permissions to run the "
                     "software."));
  addText(
      QStringLiteral("3. Please allow every process of the software to be completed up to 100 "
                     "percent."));
  addText(
      QStringLiteral("4. When you need to recover data from Dynamic volumes (such as spanned, "
                     "striped, mirrored, and RAID-5 volumes etc), you Must perform 'Logical "
                     "Scanning' of drive by selecting the logical drive (e.g. Drive letter C:, "
                     "D: or E: etc) from the Drives list tree."));
  // The address is appended directly after the sentence, so the line ends with it; without an
  // address the line is not added at all.
  if (hasSupportEmail()) {
    addText(QStringLiteral("If you are facing difficulties in recovering your data, send email "
                           "with the details of your data loss case to ") +
            QString::fromUtf8(kSupportEmail));
  }
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  auto* ok = new QPushButton(QStringLiteral("OK"));
  ok->setDefault(true);
  buttons->addWidget(ok);
  layout->addLayout(buttons);
  // OK is the default button, so Enter also accepts and exec() returns Accepted.
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  setMinimumWidth(560);
}

}  // namespace quendrix::gui
