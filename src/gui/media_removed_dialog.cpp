/*
 * Builds the window asked when the searched device stops answering: a bold headline, advice, a
 * check box and two buttons. Each button stores its choice in choice_ before calling accept(), so
 * a caller reads choice() after exec(). Closing the window any other way leaves the default
 * Dismissed.
 */
#include "media_removed_dialog.hpp"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "diagnostics/report_text.hpp"

namespace quendrix::gui {

MediaRemovedDialog::MediaRemovedDialog(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QString::fromUtf8(diagnostics::kProductName));
  setObjectName(QStringLiteral("mediaRemovedDialog"));
  auto* layout = new QVBoxLayout(this);
  auto* headline =
      new QLabel(QStringLiteral("The selected storage device is no longer available."));
  QFont bold = headline->font();
  bold.setBold(true);
  headline->setFont(bold);
  layout->addWidget(headline);
  auto* text = new QLabel(QStringLiteral(
      "The storage device stopped answering while it was being searched. Check that it is "
      "properly connected, then retry; or cancel the search and keep the files found so far."));
  text->setWordWrap(true);
  layout->addWidget(text);
  always_ = new QCheckBox(QStringLiteral("Apply this action until the searching completes"));
  layout->addWidget(always_);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  auto* cancel = new QPushButton(QStringLiteral("Cancel Searching"));
  cancel->setObjectName(QStringLiteral("cancelSearching"));
  auto* retry = new QPushButton(QStringLiteral("Retry and Continue..."));
  retry->setObjectName(QStringLiteral("retryAndContinue"));
  buttons->addWidget(cancel);
  buttons->addWidget(retry);
  layout->addLayout(buttons);
  // Cancel ignores the check box and always stores Cancel.
  connect(cancel, &QPushButton::clicked, this, [this] {
    choice_ = storage::MediaRemovedChoice::Cancel;
    accept();
  });
  connect(retry, &QPushButton::clicked, this, [this] {
    // Retry reads the check box: ticked gives RetryAlways, unticked gives a single Retry.
    choice_ = always_->isChecked() ? storage::MediaRemovedChoice::RetryAlways
                                   : storage::MediaRemovedChoice::Retry;
    accept();
  });
  setMinimumWidth(460);
}

}  // namespace quendrix::gui
