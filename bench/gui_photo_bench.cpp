// Times a Photo search driven through the Photo Search window, thumbnails on, over an image:
//   gui_photo_bench IMAGE OUTDIR
// Prints the seconds from Next on the options page to the end of the search, and the number of
// thumbnails. bench/gui_photo_vs_cli.sh compares it with the command line on the same image.
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QSignalSpy>
#include <cstdio>

#include "carving/signature_file.hpp"
#include "gui_test_support.hpp"
#include "photo_window.hpp"
#include "thumbnail_list.hpp"

using namespace quendrix;
using namespace quendrix::gui;

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc < 3) {
    std::fprintf(stderr, "usage: gui_photo_bench IMAGE OUTDIR\n");
    return 2;
  }
  const QString image = QString::fromLocal8Bit(argv[1]);
  const QString out = QString::fromLocal8Bit(argv[2]);
  carving::PhotoSignatures signatures;
  if (carving::loadPhotoSignatures(QUENDRIX_BIN_DIR, signatures)) return 1;
  test::CountingReporter reporter;
  PlatformWiring platform({image.toStdString()});
  PhotoWindow window(platform, signatures, &reporter);
  QSignalSpy loaded(&window, &SearchWindow::drivesLoaded);
  window.show();
  window.drivePage()->reload();
  if (!loaded.wait(60000) || !window.drivePage()->selectDevice(image)) return 1;
  test::DialogAnswerer answerer;
  window.next();
  window.thoroughBox()->setChecked(qEnvironmentVariableIsSet("THOROUGH"));
  window.findChild<QLineEdit*>(QStringLiteral("destination"))->setText(out);
  QSignalSpy ended(&window, &SearchWindow::searchEnded);
  QElapsedTimer clock;
  clock.start();
  window.next();
  if (!ended.wait(3600 * 1000)) return 1;
  const double seconds = clock.elapsed() / 1000.0;
  std::printf("%.3f %d\n", seconds, window.thumbnails()->count());
  return 0;
}
