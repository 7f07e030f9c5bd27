// Writes a PNG of every main window of quendrix-gui into the folder given as argument.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <cstdio>

#include "carving/signature_file.hpp"
#include "completion_dialog.hpp"
#include "disk_utility.hpp"
#include "error_report_dialog.hpp"
#include "gui_test_support.hpp"
#include "main_window.hpp"
#include "media_removed_dialog.hpp"
#include "messages.hpp"
#include "no_device_dialog.hpp"
#include "photo_window.hpp"
#include "thumbnail_list.hpp"
#include "video_window.hpp"
#include "wait_box.hpp"

using namespace quendrix;
using namespace quendrix::gui;

namespace {

QString outDir;
int failures = 0;

void save(QWidget* widget, const QString& name) {
  widget->show();
  QTest::qWait(150);
  const QString path = outDir + QLatin1Char('/') + name + QStringLiteral(".png");
  if (!widget->grab().save(path)) {
    std::fprintf(stderr, "screenshots: cannot write %s\n", qPrintable(path));
    ++failures;
    return;
  }
  std::printf("%s\n", qPrintable(path));
}

bool waitFor(const std::function<bool()>& condition, int ms = 60000) {
  for (int waited = 0; waited < ms; waited += 50) {
    if (condition()) return true;
    QTest::qWait(50);
  }
  return condition();
}

template <typename Window>
bool openOn(Window& window, const QString& image) {
  QSignalSpy loaded(&window, &SearchWindow::drivesLoaded);
  window.show();
  window.drivePage()->reload();
  return loaded.wait(60000) && window.drivePage()->selectDevice(image);
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  outDir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("screenshots");
  QDir().mkpath(outDir);
  QTemporaryDir work;

  // Many pictures, then a long empty tail, so that the search is caught mid-way.
  const QString photos = work.filePath(QStringLiteral("memory-card.img"));
  test::writePictureImage(photos, 14);
  {
    QFile file(photos);
    file.open(QIODevice::ReadWrite);
    file.resize(qint64(4) << 30);
  }
  test::CountingReporter reporter;
  AppContext context{PlatformWiring({photos.toStdString()}),
                     QUENDRIX_BIN_DIR,
                     (work.path() + QStringLiteral("/Error_Log.txt")).toStdString(),
                     work.path(),
                     {}};
  carving::loadPhotoSignatures(QUENDRIX_BIN_DIR, context.photo);

  {
    MainWindow main(context);
    save(&main, QStringLiteral("01_main_window"));
    WaitBox wait(&main);
    wait.start();
    QTest::qWait(400);
    save(&wait, QStringLiteral("02_wait_box"));
    wait.finish();
  }

  {
    PhotoWindow window(context.platform, context.photo, &reporter);
    if (!openOn(window, photos)) ++failures;
    save(&window, QStringLiteral("03_photo_page1_drives"));
    window.next();
    const QString out = work.filePath(QStringLiteral("recovered"));
    QDir().mkpath(out);
    window.findChild<QLineEdit*>(QStringLiteral("destination"))->setText(out);
    save(&window, QStringLiteral("04_photo_page2_options"));
    test::DialogAnswerer answerer;
    window.next();
    if (!waitFor([&] {
          return window.thumbnails()->count() >= 14 && window.thumbnails()->pendingDecodes() == 0;
        })) {
      ++failures;
    }
    save(&window, QStringLiteral("05_photo_page3_searching"));
    answerer.queueAnswer(true);
    QSignalSpy ended(&window, &SearchWindow::searchEnded);
    QMetaObject::invokeMethod(window.findChild<QWidget*>(QStringLiteral("stopSearch")), "click",
                              Qt::QueuedConnection);
    ended.wait(120000);
    QTest::qWait(200);
    save(&window, QStringLiteral("06_photo_page3_ended"));
  }

  {
    const QString videos = work.filePath(QStringLiteral("videos.img"));
    {
      QFile in(QStringLiteral(QUENDRIX_BIN_DIR "/KSWVideo.dll"));
      in.open(QIODevice::ReadOnly);
      const auto lines = QString::fromLatin1(in.readAll()).split(QLatin1Char('\n'));
      QByteArray disk(32 * 512, '\0');
      for (int i = 0; i + 3 < lines.size(); i += 6) {
        const QByteArray header =
            QByteArray::fromHex(lines[i + 2].section(QLatin1Char(':'), 1).trimmed().toLatin1());
        QByteArray sector(8 * 512, '\x11');
        sector.replace(lines[i + 3].section(QLatin1Char(':'), 1).trimmed().toInt() - 1,
                       header.size(), header);
        disk += sector + QByteArray(8 * 512, '\0');
      }
      QFile out(videos);
      out.open(QIODevice::WriteOnly);
      out.write(disk);
    }
    PlatformWiring platform({videos.toStdString()});
    VideoWindow window(platform, QUENDRIX_BIN_DIR, "Video", &reporter);
    if (!openOn(window, videos)) ++failures;
    save(&window, QStringLiteral("07_video_page1_drives"));
    window.next();
    const QString out = work.filePath(QStringLiteral("video-recovered"));
    QDir().mkpath(out);
    window.findChild<QLineEdit*>(QStringLiteral("destination"))->setText(out);
    save(&window, QStringLiteral("08_video_page2_types"));
    test::DialogAnswerer answerer;
    QSignalSpy ended(&window, &SearchWindow::searchEnded);
    window.next();
    ended.wait(120000);
    QTest::qWait(200);
    save(&window, QStringLiteral("09_video_page3_results"));
  }

  {
    CompletionDialog completion(SearchMode::Photo, false);
    save(&completion, QStringLiteral("10_completion"));
    ErrorReportDialog report({"1E_A_1", "LD", "P", "List info of all connected disk"});
    save(&report, QStringLiteral("11_error_report"));
    PlatformWiring none;
    DrivePage page(none, SearchMode::Photo, &reporter);
    NoDeviceDialog noDevice(&page);
    save(&noDevice, QStringLiteral("12_no_device"));
    MediaRemovedDialog removed;
    save(&removed, QStringLiteral("13_media_removed"));
    // What Next says for a disk the system refuses to open (the box showMessage() shows).
    QMessageBox denied(QMessageBox::Information, QStringLiteral("Message"),
                       QString::fromUtf8(kPermissionMessage), QMessageBox::Ok);
    save(&denied, QStringLiteral("14_permission_denied"));
    // What the report window's "Click here to know how to get Hardware and Software details"
    // shows, with the desktop's disk utility.
    QMessageBox advice(QMessageBox::Information, QStringLiteral("Message"),
                       ErrorReportDialog::hardwareDetailsAdvice(
                           DiskUtility{QStringLiteral("gnome-disks"), QStringLiteral("Disks")}),
                       QMessageBox::Ok);
    save(&advice, QStringLiteral("15_hardware_details"));
  }

  {
    // A recovery log given on the command line: the message that says what becomes of it.
    MainWindow main(context);
    main.show();
    QTimer grab;
    grab.setInterval(100);
    QObject::connect(&grab, &QTimer::timeout, [&grab] {
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        grab.stop();
        save(box, QStringLiteral("16_recovery_log"));
        box->accept();
      }
    });
    grab.start();
    main.handleCommandLine("/media/card/Recovery.DPR");
  }
  return failures == 0 ? 0 : 1;
}
