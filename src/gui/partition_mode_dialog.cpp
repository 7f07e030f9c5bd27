/*
 * Builds the modal choice between the Standard and Advanced partition search: a bold heading, a
 * wrapped explanation, two radio buttons and a Continue/Cancel row. The caller tells Continue from
 * Cancel by the result of exec(), then reads advanced() for the mode.
 */
#include "partition_mode_dialog.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "diagnostics/report_text.hpp"

namespace quendrix::gui {

PartitionModeDialog::PartitionModeDialog(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("partitionModeDialog"));
  setWindowTitle(QString::fromUtf8(diagnostics::kProductName));
  auto* layout = new QVBoxLayout(this);
  auto* head = new QLabel(QStringLiteral("Please select the Search Mode to find lost partitions."));
  QFont bold = head->font();
  bold.setBold(true);
  head->setFont(bold);
  layout->addWidget(head);
  auto* text = new QLabel(QStringLiteral(
      "\u2018Standard Mode\u2019 is quick and searches the lost or deleted partitions in the drive "
      "on the basis of fundamental partition parameters.\n\n\u2018Advanced Mode\u2019 thoroughly "
      "scans even the omitted locations of Drive storage in order to find missing or deleted "
      "partitions. \u2018Advanced Mode\u2019 search may be slower than \u2018Standard Mode\u2019 "
      "search but recover missing partitions even in exception cases of data loss."));
  text->setWordWrap(true);
  layout->addWidget(text);
  auto* standard = new QRadioButton(QStringLiteral("Standard Mode"));
  // The two radio buttons end up as siblings under the dialog once the layouts reparent them, so
  // they exclude each other, and checking Standard here makes it the default.
  standard->setChecked(true);
  // Only the Advanced button is kept, because with two exclusive buttons its checked state alone
  // tells the mode.
  advanced_ = new QRadioButton(QStringLiteral("Advanced Mode"));
  advanced_->setObjectName(QStringLiteral("advancedMode"));
  layout->addWidget(standard);
  layout->addWidget(advanced_);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  auto* go = new QPushButton(QStringLiteral("Continue"));
  go->setDefault(true);
  auto* cancel = new QPushButton(QStringLiteral("Cancel"));
  buttons->addWidget(go);
  buttons->addWidget(cancel);
  layout->addLayout(buttons);
  // Go is also the default button, so pressing Enter accepts as well.
  connect(go, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  setMinimumWidth(480);
}

// Reads the button that the constructor built, so it is valid on any constructed dialog.
bool PartitionModeDialog::advanced() const {
  return advanced_->isChecked();
}

}  // namespace quendrix::gui
