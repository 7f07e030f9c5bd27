/*
 * Starts the graphical program. It sets the application names, builds the shared context from the
 * platform wiring, and checks and loads the signature files before it creates any window. If the
 * signature check fails, a critical box shows the failure and the program ends with exit code 0.
 * Otherwise the main window starts watching devices, is shown, and receives the command line from
 * the running event loop.
 */
#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QTimer>

#include "app_context.hpp"
#include "carving/signature_file.hpp"
#include "carving/signature_file_names.hpp"
#include "diagnostics/report_text.hpp"
#include "main_window.hpp"
#include "startup/command_line.hpp"

int main(int argc, char** argv) {
  using namespace quendrix;
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("quendrix-gui"));
  QApplication::setApplicationDisplayName(QString::fromUtf8(diagnostics::kProductName));
  QApplication::setDesktopFileName(QStringLiteral("quendrix-gui"));

  // The folders are filled in after construction because they are read from context.platform,
  // which has to exist first.
  gui::AppContext context{gui::PlatformWiring(gui::imageFilesFromEnvironment()), {}, {}, {}, {}};
  context.signatureFolder = context.platform.signatureFolder();
  context.errorLogPath = context.platform.errorLogPath();
  context.tempFolder = QDir::tempPath();

  // A recovery log given on the command line (a .DPR opened from the file manager).
  const auto commandLine = startup::joinArguments(argc, argv);

  auto failure = carving::checkStartupSignatureFiles(context.signatureFolder);
  if (!failure) failure = carving::loadPhotoSignatures(context.signatureFolder, context.photo);
  if (failure) {
    QMessageBox box(QMessageBox::Critical, QString::fromUtf8(diagnostics::kProductName),
                    QString::fromStdString(*failure), QMessageBox::Ok);
    box.exec();
    return 0;
  }

  gui::MainWindow window(context);
  window.watchDevices();
  window.show();
  // A zero-delay timer runs handleCommandLine only after app.exec() has started the event loop, so
  // its message appears over the shown window. commandLine stays alive because main returns only
  // after exec does.
  QTimer::singleShot(0, &window,
                     [&window, &commandLine] { window.handleCommandLine(commandLine); });
  return app.exec();
}
