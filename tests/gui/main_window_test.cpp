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
#include "photo_window.hpp"
#include "video_window.hpp"
#include "wait_box.hpp"

using namespace quendrix;
using namespace quendrix::gui;

namespace {

// What the monitor below saw, kept by the test.
struct MonitorRecord {
  std::atomic<int> runs{0};
  std::atomic<int> arrivals{0};
  std::atomic<bool> offTheUiThread{false};
  int pipe[2] = {-1, -1};
};

// A monitor over a pipe: each byte written into it is one device arrival.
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
      ++record_.arrivals;
      if (callbacks.onArrival) callbacks.onArrival({});
    }
  }

 private:
  MonitorRecord& record_;
};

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
};

QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
