/*
 * Shows the About and the search-type help dialogs through one modal helper that puts rich-text
 * HTML in a word-wrapped label above an OK button. The product name comes from
 * diagnostics::kProductName and the version from QUENDRIX_VERSION, which is "0" when the build
 * does not define it.
 */
#include "about_dialog.hpp"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>

#include "diagnostics/report_text.hpp"

#ifndef QUENDRIX_VERSION
#define QUENDRIX_VERSION "0"
#endif

namespace quendrix::gui {

namespace {

void showTextDialog(QWidget* parent, const QString& title, const QString& name,
                    const QString& html) {
  // The dialog lives on the stack; the layout, label and button box are parented to it through the
  // layout, so they are freed with it when the function returns.
  QDialog dialog(parent);
  // The object name lets the dialog be found through Qt's object lookup by name.
  dialog.setObjectName(name);
  dialog.setWindowTitle(title);
  auto* layout = new QVBoxLayout(&dialog);
  auto* text = new QLabel(html);
  text->setWordWrap(true);
  // RichText is set so the HTML is always rendered, rather than left to Qt's guess about the
  // format.
  text->setTextFormat(Qt::RichText);
  layout->addWidget(text);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok);
  // Only accepted is connected: OK closes through accept(), while Escape and the close button
  // reject through QDialog's own handling.
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  layout->addWidget(buttons);
  dialog.setMinimumWidth(480);
  // exec() blocks until the dialog closes.
  dialog.exec();
}

}  // namespace

void showAbout(QWidget* parent) {
  // arg() fills %1 with the product name, decoded from UTF-8, and %2 with the version.
  showTextDialog(
      parent, QStringLiteral("About Quendrix (Photo and Video)"), QStringLiteral("aboutDialog"),
      QStringLiteral("<h3>%1</h3><p>Version %2</p><p>Recovers lost photos and videos from hard "
                     "disks, memory cards and USB sticks by searching the raw sectors for the "
                     "signatures of known file types, whatever file system the medium holds.</p>"
                     "<p>Sources are only ever read; recovered files are written to the folder "
                     "you choose.</p>")
          .arg(QString::fromUtf8(diagnostics::kProductName), QStringLiteral(QUENDRIX_VERSION)));
}

void showSearchTypeHelp(QWidget* parent) {
  showTextDialog(
      parent, QStringLiteral("Help on Search Types "), QStringLiteral("searchTypeHelp"),
      QStringLiteral(
          "<p><b>Photo</b>: searches the selected drive, partition or sector range for photos "
          "(JPEG, PNG, GIF, TIFF, camera raw formats and more) and shows each recovered picture "
          "as a thumbnail while the search runs. Tick the Thorough Scanning Algorithm to find "
          "pictures with unusual internal structures too.</p>"
          "<p><b>Video</b>: lets you choose the video types to look for (MP4, MOV, AVI and more) "
          "and lists every recovered file by name.</p>"
          "<p>Both searches work whatever file system the medium holds, even after it was "
          "formatted, and save the recovered files into the folder you choose, one folder per "
          "file type.</p>"));
}

}  // namespace quendrix::gui
