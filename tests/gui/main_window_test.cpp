#include <fcntl.h>
#include <unistd.h>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>

#include "carving/signature_file.hpp"
#include "diagnostics/error_log.hpp"
#include "gui_test_support.hpp"
#include "main_window.hpp"
#include "messages.hpp"
#include "no_device_dialog.hpp"
#include "photo_window.hpp"
#include "screen_fit.hpp"
#include "storage/drive_tree.hpp"
#include "video_window.hpp"
#include "wait_box.hpp"

using namespace quendrix;
using namespace quendrix::gui;

namespace {

// What the monitor below saw, kept by the test.
struct MonitorRecord {
  std::atomic<int> runs{0};
  std::atomic<int> arrivals{0};
  std::atomic<int> removals{0};
  std::atomic<bool> offTheUiThread{false};
  int pipe[2] = {-1, -1};
};

constexpr char kArrival = 1;
constexpr char kRemoval = 2;

// A monitor over a pipe: each byte written into it is one device event, kArrival or kRemoval.
class PipeMonitor final : public storage::DeviceMonitor {
 public:
  explicit PipeMonitor(MonitorRecord& record) : record_(record) {}
  std::string start() override {
    return ::pipe2(record_.pipe, O_CLOEXEC | O_NONBLOCK) == 0 ? "" : "no pipe";
  }
  void run(const storage::DeviceCallbacks&, std::stop_token) override { ++record_.runs; }
  int readyDescriptor() const override { return record_.pipe[0]; }
  void dispatchPending(const storage::DeviceCallbacks& callbacks) override {
    if (QThread::currentThread() != qApp->thread()) record_.offTheUiThread = true;
    char byte = 0;
    while (::read(record_.pipe[0], &byte, 1) == 1) {
      if (byte == kRemoval) {
        ++record_.removals;
        if (callbacks.onRemoval) callbacks.onRemoval({});
      } else {
        ++record_.arrivals;
        if (callbacks.onArrival) callbacks.onArrival({});
      }
    }
  }

 private:
  MonitorRecord& record_;
};

void sendEvent(const MonitorRecord& record, char event) {
  QCOMPARE(::write(record.pipe[1], &event, 1), ssize_t(1));
}

// A drive tree with no drive: what a machine without a usable disk lists.
DriveTreeSnapshot emptyTree() {
  auto root = std::make_shared<storage::DriveTreeItem>();
  root->text = std::string(storage::kMyComputer);
  root->children.push_back({std::string(storage::kPhysicalDrives), {}, {}, {}});
  return root;
}

}  // namespace

class MainWindowTest : public QObject {
  Q_OBJECT

 private:
  QTemporaryDir dir_;
  QString image_;
  std::unique_ptr<AppContext> context_;

  SearchWindow* openBy(MainWindow& window, QWidget* target) {
    QSignalSpy shown(&window, &MainWindow::searchWindowShown);
    QTest::mouseClick(target, Qt::LeftButton);
    if (!shown.wait(60000)) return nullptr;
    return window.searchWindow();
  }

 private slots:
  void initTestCase() {
    QVERIFY(dir_.isValid());
    image_ = dir_.filePath(QStringLiteral("pictures.img"));
    QCOMPARE(test::writePictureImage(image_, 2), 2);
    context_ = std::make_unique<AppContext>(
        AppContext{PlatformWiring({image_.toStdString()}),
                   QUENDRIX_BIN_DIR,
                   (dir_.path() + QStringLiteral("/Error_Log.txt")).toStdString(),
                   dir_.filePath(QStringLiteral("tmp")),
                   {}});
    QVERIFY(QDir().mkpath(context_->tempFolder));
    QVERIFY(!carving::loadPhotoSignatures(QUENDRIX_BIN_DIR, context_->photo).has_value());
  }

  // The button, the picture, the title and the description each open the mode's window; the
  // main window hides while it is open and comes back after Back on its first page.
  void everyPartOfAModeOpensItsWindow_data() {
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("photo");
    for (const char* part : {"Button", "Picture", "Title", "Description"}) {
      QTest::newRow(qPrintable(QStringLiteral("photo") + part))
          << QStringLiteral("photo") + part << true;
      QTest::newRow(qPrintable(QStringLiteral("video") + part))
          << QStringLiteral("video") + part << false;
    }
  }

  void everyPartOfAModeOpensItsWindow() {
    QFETCH(QString, target);
    QFETCH(bool, photo);
    MainWindow window(*context_);
    window.show();
    auto* widget = window.findChild<QWidget*>(target);
    QVERIFY(widget);
    auto* search = openBy(window, widget);
    QVERIFY(search);
    QCOMPARE(qobject_cast<PhotoWindow*>(search) != nullptr, photo);
    QCOMPARE(qobject_cast<VideoWindow*>(search) != nullptr, !photo);
    QCOMPARE(search->windowTitle(),
             photo ? QStringLiteral("Photo Search") : QStringLiteral("Video Search"));
    QVERIFY(search->isVisible());
    QVERIFY(!window.isVisible());
    QVERIFY(!window.waitBox()->isVisible());
    search->back();
    QVERIFY(window.isVisible());
    QCOMPARE(window.mode(), SearchMode::None);
  }

  void secondClickWhileLoadingStartsOneWorker() {
    MainWindow window(*context_);
    window.show();
    QSignalSpy shown(&window, &MainWindow::searchWindowShown);
    auto* button = window.findChild<QPushButton*>(QStringLiteral("photoButton"));
    button->click();
    QVERIFY(window.loading());
    QVERIFY(window.waitBox()->isVisible());
    button->click();
    QVERIFY(shown.wait(60000));
    QCOMPARE(window.searchWindowsCreated(), 1);
    QTest::qWait(50);
    QCOMPARE(shown.count(), 1);
    window.searchWindow()->back();
  }

  void openErrorLogWithoutALogSaysSo() {
    QFile::remove(QString::fromStdString(context_->errorLogPath.string()));
    MainWindow window(*context_);
    test::DialogAnswerer answerer;
    window.findChild<QPushButton*>(QStringLiteral("openErrorLog"))->click();
    QCOMPARE(answerer.texts(), QStringList{QString::fromUtf8(kDoesNotExist)});
  }

  // No leaves everything as it was; Yes deletes the QVXC copies and nothing else.
  void exitQuestion() {
    const QString copy = context_->tempFolder + QStringLiteral("/QVXC_photo.jpg");
    const QString other = context_->tempFolder + QStringLiteral("/other.jpg");
    for (const auto& path : {copy, other}) {
      QFile file(path);
      QVERIFY(file.open(QIODevice::WriteOnly));
    }
    MainWindow window(*context_);
    window.show();
    test::DialogAnswerer answerer;
    answerer.queueAnswer(false);
    QVERIFY(!window.close());
    QCOMPARE(answerer.texts(), QStringList{QString::fromUtf8(kExitQuestion)});
    QVERIFY(window.isVisible());
    QVERIFY(QFile::exists(copy));
    answerer.queueAnswer(true);
    QVERIFY(window.close());
    QVERIFY(!QFile::exists(copy));
    QVERIFY(QFile::exists(other));
  }

  // A fault reported from a worker thread opens the report window on the UI thread, with the
  // composed message, and writes the log entry.
  void errorReportFromAWorker() {
    const QString log = dir_.filePath(QStringLiteral("report/Error_Log.txt"));
    QVERIFY(QDir().mkpath(dir_.filePath(QStringLiteral("report"))));
    QWidget owner;
    WindowErrorReporter reporter(log.toStdString(), &owner);
    test::DialogAnswerer answerer;
    diagnostics::ErrorIdentity id{"1e_a_1", "LD", "P", "Fetching drive details..."};
    Worker worker;
    QSignalSpy done(&worker, &Worker::finished);
    worker.start([&](std::stop_token) { reporter.report(id, "boom"); });
    QVERIFY(done.wait(10000));
    QVERIFY(answerer.windows().contains(QStringLiteral("errorReportDialog")));
    QFile file(log);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QVERIFY(bytes.startsWith("\xFF\xFE"));
    const QString text = QString::fromUtf16(
        reinterpret_cast<const char16_t*>(bytes.constData() + 2), (bytes.size() - 2) / 2);
    QVERIFY(text.contains(QStringLiteral("0x001E_A_1_LD_P")));

    ErrorReportDialog dialog(id);
    QCOMPARE(dialog.errorMessage(),
             QStringLiteral(
                 "Error while executing \" Fetching drive details \" command (0x001E_A_1_LD_P)"));
    QVERIFY(dialog.reportText().contains(dialog.errorMessage()));
    QVERIFY(dialog.findChild<QLabel*>(QStringLiteral("errorMessage"))->text() ==
            dialog.errorMessage());
  }

  // A monitor with a descriptor is watched by the event loop: its events are taken on the UI
  // thread as they come, and no worker blocks in run().
  void deviceEventsComeThroughTheEventLoop() {
    MonitorRecord record;
    context_->platform.setDeviceMonitorFactory(
        [&record] { return std::make_unique<PipeMonitor>(record); });
    {
      MainWindow window(*context_);
      window.watchDevices();
      QVERIFY(record.pipe[0] >= 0);
      for (int event = 1; event <= 2; ++event) {
        const char byte = 1;
        QCOMPARE(::write(record.pipe[1], &byte, 1), ssize_t(1));
        QTRY_COMPARE(record.arrivals.load(), event);
      }
      QCOMPARE(record.runs.load(), 0);
      QVERIFY(!record.offTheUiThread);
    }
    context_->platform.setDeviceMonitorFactory({});
    ::close(record.pipe[0]);
    ::close(record.pipe[1]);
  }

  // Device events reload the drive tree after the reload wait. With no drive listed the
  // no-device window shows, and an arrival closes it once the new drive is listed; a removal
  // that leaves no drive brings it back. A burst of events gives one reload.
  void deviceEventsReloadTheDriveTree() {
    MonitorRecord record;
    context_->platform.setDeviceMonitorFactory(
        [&record] { return std::make_unique<PipeMonitor>(record); });
    PlatformWiring machine({image_.toStdString()});
    std::atomic<bool> plugged{false};
    std::atomic<int> listings{0};
    context_->platform.setDriveLister([&](SearchMode mode, bool showLogical) -> DriveTreeSnapshot {
      ++listings;
      return plugged ? machine.listDrives(mode, showLogical, nullptr) : emptyTree();
    });
    {
      MainWindow window(*context_);
      window.setReloadDelay(50);
      window.watchDevices();
      window.show();
      // The no-device window runs modally: each time it shows, the device is plugged in.
      int noDeviceShown = 0;
      QTimer user;
      user.setInterval(20);
      connect(&user, &QTimer::timeout, &window, [&] {
        auto* dialog = window.noDeviceDialog();
        if (dialog == nullptr || !dialog->isVisible() || plugged) return;
        ++noDeviceShown;
        plugged = true;
        sendEvent(record, kArrival);
      });
      user.start();

      QSignalSpy shown(&window, &MainWindow::searchWindowShown);
      window.chooseMode(SearchMode::Photo);
      QVERIFY(shown.count() == 1 || shown.wait(60000));
      QTRY_VERIFY_WITH_TIMEOUT(!window.noDeviceDialog()->isVisible(), 60000);
      SearchWindow* search = window.searchWindow();
      QVERIFY(search != nullptr && search->isVisible());
      QCOMPARE(noDeviceShown, 1);
      QCOMPARE(listings.load(), 2);
      QVERIFY(search->drivePage()->holdsDrives());
      QVERIFY(search->drivePage()->selectDevice(image_));

      // The device goes: its events come in a burst, and one reload finds no drive left.
      plugged = false;
      sendEvent(record, kRemoval);
      sendEvent(record, kRemoval);
      QTRY_COMPARE_WITH_TIMEOUT(noDeviceShown, 2, 60000);
      QTRY_VERIFY_WITH_TIMEOUT(!window.noDeviceDialog()->isVisible(), 60000);
      QTRY_VERIFY_WITH_TIMEOUT(!search->drivePage()->loading(), 60000);
      QCOMPARE(record.removals.load(), 2);
      QCOMPARE(listings.load(), 4);
      QVERIFY(search->isVisible());
      QVERIFY(search->drivePage()->selectDevice(image_));

      // Past the drive page a device event leaves the tree alone.
      window.setReloadDelay(10);
      search->next();
      QCOMPARE(search->page(), 1);
      sendEvent(record, kArrival);
      QTRY_COMPARE(record.arrivals.load(), 3);
      QTest::qWait(100);
      QCOMPARE(listings.load(), 4);
      user.stop();
      search->back();
      search->back();
    }
    context_->platform.setDriveLister({});
    context_->platform.setDeviceMonitorFactory({});
    ::close(record.pipe[0]);
    ::close(record.pipe[1]);
  }

  // A recovery log opened from the file manager is named in a message that says opening logs
  // comes with the Basic and Deep Search windows; an empty command line says nothing.
  void recoveryLogOnTheCommandLineIsAnnounced_data() {
    QTest::addColumn<QString>("commandLine");
    QTest::addColumn<QString>("named");
    QTest::newRow("none") << QString() << QString();
    QTest::newRow("blanks") << QStringLiteral("   ") << QString();
    QTest::newRow("quoted") << QStringLiteral("\"/media/card/my scan.DPR\"  ")
                            << QStringLiteral("/media/card/my scan.DPR");
  }

  void recoveryLogOnTheCommandLineIsAnnounced() {
    QFETCH(QString, commandLine);
    QFETCH(QString, named);
    MainWindow window(*context_);
    test::DialogAnswerer answerer;
    window.handleCommandLine(commandLine.toStdString());
    if (named.isEmpty()) {
      QVERIFY(answerer.texts().isEmpty());
      return;
    }
    QCOMPARE(answerer.texts().size(), 1);
    const QString text = answerer.texts().first();
    QVERIFY2(text.contains(named + QLatin1Char('\n')), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("Basic Search and Deep Search")));
  }

  // The windows fit the smallest screen laid out for: every page's least size is inside it.
  void windowsFitTheSmallestScreen() {
    MainWindow main(*context_);
    QVERIFY2(main.minimumSizeHint().width() <= kSmallestScreen.width() &&
                 main.minimumSizeHint().height() <= kSmallestScreen.height(),
             qPrintable(QStringLiteral("%1x%2")
                            .arg(main.minimumSizeHint().width())
                            .arg(main.minimumSizeHint().height())));
    PhotoWindow photo(context_->platform, context_->photo, &main.reporter());
    VideoWindow video(context_->platform, context_->signatureFolder, "Video", &main.reporter());
    for (QWidget* window : {static_cast<QWidget*>(&photo), static_cast<QWidget*>(&video)}) {
      const QSize least = window->minimumSizeHint();
      QVERIFY2(
          least.width() <= kSmallestScreen.width() && least.height() <= kSmallestScreen.height(),
          qPrintable(window->objectName() +
                     QStringLiteral(" %1x%2").arg(least.width()).arg(least.height())));
    }
  }
};

QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
