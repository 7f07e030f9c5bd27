/*
 * Tests separate GUI pieces on their own: thumbnail placement and the thumbnail list, a worker's
 * signals crossing to the UI thread, the media-removed and no-device dialogs, fitting a window to
 * the screen, and the error report dialog. It also runs the drive page's partition search and the
 * video window's full search. Disk images are built by hand in a temporary directory:
 * writeHeaderImage lays signature headers, and the partition test puts a boot sector behind an
 * empty table. Searches are watched through signal spies and a DialogAnswerer. UrlCatcher takes
 * the place of the desktop, so double-clicks can be checked without opening anything.
 */
#include <QCheckBox>
#include <QDesktopServices>
#include <QDirIterator>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QTreeWidget>
#include <QtTest>

#include "carving/extension_list.hpp"
#include "carving/file_type_search.hpp"
#include "carving/search_checks.hpp"
#include "carving_bridge.hpp"
#include "disk_utility.hpp"
#include "drive_page.hpp"
#include "error_report_dialog.hpp"
#include "gui_test_support.hpp"
#include "media_removed_dialog.hpp"
#include "no_device_dialog.hpp"
#include "screen_fit.hpp"
#include "thumbnail_geometry.hpp"
#include "thumbnail_list.hpp"
#include "video_window.hpp"
#include "worker.hpp"

using namespace quendrix;
using namespace quendrix::gui;

namespace {

// Lays the headers of the first records of a signature file at sector starts, with zeros
// between, so that a search carves one file per header.
QStringList writeHeaderImage(const QString& signatureFile, const QString& image, int records) {
  // The signature file is read as Latin-1 lines. Records start six lines apart, and field k of a
  // record is the text after the first colon of its k-th line.
  QFile in(signatureFile);
  in.open(QIODevice::ReadOnly);
  const auto lines = QString::fromLatin1(in.readAll()).split(QLatin1Char('\n'));
  // The image starts with 32 zero sectors. Each record then adds 8 sectors of 0x11 filler holding
  // its header, followed by 8 zero sectors. For 3 records that is 32 + 3 × 16 = 80 sectors, or
  // 40960 bytes.
  QByteArray disk(32 * 512, '\0');
  QStringList extensions;
  // i + 3 < size keeps value(3) in range. The loop stops after records headers or when the lines
  // run out, so fewer extensions than asked may come back; callers check the count.
  for (int i = 0; i + 3 < lines.size() && extensions.size() < records; i += 6) {
    const auto value = [&](int k) { return lines[i + k].section(QLatin1Char(':'), 1).trimmed(); };
    const QByteArray header = QByteArray::fromHex(value(2).toLatin1());
    const int offset = value(3).toInt();
    QByteArray sector(8 * 512, '\x11');
    sector.replace(offset - 1, header.size(), header);
    disk += sector;
    disk += QByteArray(8 * 512, '\0');
    extensions << value(0).mid(1).toUpper();
  }
  QFile out(image);
  out.open(QIODevice::WriteOnly);
  out.write(disk);
  return extensions;
}

// Takes the URLs the desktop would open, in place of the desktop.
class UrlCatcher : public QObject {
  Q_OBJECT
 public:
  // While registered, QDesktopServices::openUrl sends file URLs to open() instead of the desktop.
  // The destructor unregisters, so nothing outlives the test that made it.
  UrlCatcher() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open"); }
  ~UrlCatcher() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
  // Every URL received, in the order it came.
  QList<QUrl> opened;

 public slots:
  void open(const QUrl& url) { opened << url; }
};

}  // namespace

class PiecesTest : public QObject {
  Q_OBJECT

 private:
  QTemporaryDir dir_;
  test::CountingReporter reporter_;

 private slots:
  void thumbnailGeometry_data() {
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QRect>("placed");
    // With the 115 by 80 box of the "exact" row, a 230 by 80 picture halves to 115 by 40 and is
    // centred at y = (80 - 40) / 2 = 20. A 115 by 160 picture halves to 57.5 by 80, giving width
    // 57 and x = (115 - 57.5) / 2 = 28.75 taken down to 28.
    QTest::newRow("wide fills the width") << QSize(230, 80) << QRect(0, 20, 115, 40);
    QTest::newRow("tall fills the height") << QSize(115, 160) << QRect(28, 0, 57, 80);
    QTest::newRow("exact") << QSize(115, 80) << QRect(0, 0, 115, 80);
    // A picture with no size gives a null rectangle.
    QTest::newRow("no size") << QSize(0, 0) << QRect();
  }

  void thumbnailGeometry() {
    QFETCH(QSize, picture);
    QFETCH(QRect, placed);
    QCOMPARE(thumbnailPlacement(picture), placed);
  }

  void thumbnailsAreCentredOnWhiteAndBrokenFilesGetNone() {
    const QString wide = dir_.filePath(QStringLiteral("wide.png"));
    // Per the geometry rows, this black picture lands as a 115 by 40 band at y 20. Rows 5 and 75
    // are therefore the white margin, and row 40 is the picture.
    QImage image(230, 80, QImage::Format_RGB32);
    image.fill(Qt::black);
    QVERIFY(image.save(wide));
    const QImage thumb = ThumbnailList::makeThumbnail(wide);
    QCOMPARE(thumb.size(), kThumbnailSize);
    QCOMPARE(thumb.pixelColor(57, 5), QColor(Qt::white));
    QCOMPARE(thumb.pixelColor(57, 40), QColor(Qt::black));
    QCOMPARE(thumb.pixelColor(57, 75), QColor(Qt::white));

    const QString broken = dir_.filePath(QStringLiteral("broken.jpg"));
    QFile file(broken);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Twenty bytes that do not decode: makeThumbnail gives a null image, yet addThumbnail must
    // still leave exactly one item once decoding settles.
    file.write(QByteArray("\xFF\xD8\xFF\xE0 not a picture", 20));
    file.close();
    QVERIFY(ThumbnailList::makeThumbnail(broken).isNull());
    ThumbnailList list;
    list.addThumbnail(QStringLiteral("broken.jpg"), broken);
    QTRY_COMPARE_WITH_TIMEOUT(list.pendingDecodes(), 0, 60000);
    QCOMPARE(list.count(), 1);
  }

  void listClearsAtTwoThousand() {
    ThumbnailList list;
    QSignalSpy cleared(&list, &ThumbnailList::clearedAtLimit);
    const QString none = dir_.filePath(QStringLiteral("none.jpg"));
    // A path that is never written is enough, because only the item count matters here.
    for (int i = 0; i < ThumbnailList::kMaxItems; ++i) list.addThumbnail(QString::number(i), none);
    QCOMPARE(list.count(), ThumbnailList::kMaxItems);
    QCOMPARE(cleared.count(), 0);
    // The item past the limit empties the list and emits clearedAtLimit once, leaving only itself
    // in the list.
    list.addThumbnail(QStringLiteral("2001"), none);
    QCOMPARE(cleared.count(), 1);
    QCOMPARE(list.count(), 1);
    QCOMPARE(list.item(0)->text(), QStringLiteral("2001"));
    // Waits until no decodes are pending, so the test does not end with work still queued for the
    // list.
    QTRY_COMPARE_WITH_TIMEOUT(list.pendingDecodes(), 0, 60000);
  }

  // What a worker reports reaches the UI thread through queued signals.
  void workerSignalsCrossToTheUiThread() {
    CarvingBridge bridge;
    Worker worker;
    QThread* jobThread = nullptr;
    QThread* seenOn = nullptr;
    QString seenName;
    // The receiver is the test object on the UI thread. Since the signal is emitted from the job's
    // thread, the connection queues it, and the slot records which thread ran it.
    connect(&bridge, &CarvingBridge::finishedFile, this,
            [&](const QString&, const QString& name, const QString&, int) {
              seenOn = QThread::currentThread();
              seenName = name;
            });
    QSignalSpy done(&worker, &Worker::finished);
    // The job records its thread and reports one finished file from it. It then spins until a stop
    // is requested, so the worker is still running for the checks that follow.
    QVERIFY(worker.start([&](std::stop_token stop) {
      jobThread = QThread::currentThread();
      const std::filesystem::path path = "/x/GNDR00001.jpg";
      bridge.fileFinished({"jpg", "GNDR00001.jpg", path, carving::PassKind::General, 0});
      while (!stop.stop_requested()) QThread::msleep(1);
    }));
    QVERIFY(worker.running());
    // A second start while a job runs must return false.
    QVERIFY(!worker.start([](std::stop_token) {}));
    QTRY_COMPARE(seenName, QStringLiteral("GNDR00001.jpg"));
    worker.requestStop();
    QVERIFY(done.wait(5000));
    QVERIFY(!worker.running());
    // The slot ran on the UI thread although the signal came from the job's thread.
    QCOMPARE(seenOn, QThread::currentThread());
    QVERIFY(jobThread != QThread::currentThread());
  }

  void mediaRemovedActions_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("always");
    QTest::addColumn<int>("choice");
    QTest::newRow("cancel") << "cancelSearching" << false
                            << int(storage::MediaRemovedChoice::Cancel);
    QTest::newRow("retry") << "retryAndContinue" << false
                           << int(storage::MediaRemovedChoice::Retry);
    // Retry with the box ticked becomes RetryAlways; the other rows leave it unticked.
    QTest::newRow("retry always") << "retryAndContinue" << true
                                  << int(storage::MediaRemovedChoice::RetryAlways);
  }

  void mediaRemovedActions() {
    QFETCH(QString, button);
    QFETCH(bool, always);
    QFETCH(int, choice);
    MediaRemovedDialog dialog;
    // Before any button is pressed, the choice reads Dismissed.
    QCOMPARE(dialog.choice(), storage::MediaRemovedChoice::Dismissed);
    dialog.findChild<QCheckBox*>()->setChecked(always);
    dialog.findChild<QPushButton*>(button)->click();
    QCOMPARE(int(dialog.choice()), choice);
  }

  // A window is fitted into the screen's available area: shrunk to it (never below its least
  // size) and moved inside it.
  void fitWithinTheScreen_data() {
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QSize>("minimum");
    QTest::addColumn<QRect>("fitted");
    const QRect screen(0, 0, 1024, 740);
    QTest::newRow("fits") << QRect(30, 40, 760, 360) << QSize(600, 300) << QRect(30, 40, 760, 360);
    QTest::newRow("too big") << QRect(0, 0, 1280, 900) << QSize(600, 300) << screen;
    // On the 1024 by 740 screen, 500 + 760 = 1260 passes the right edge, so x becomes 1024 - 760 =
    // 264. Likewise 600 + 360 = 960 passes the bottom, so y becomes 740 - 360 = 380.
    QTest::newRow("off the right edge")
        << QRect(500, 600, 760, 360) << QSize(600, 300) << QRect(264, 380, 760, 360);
    QTest::newRow("above and left")
        << QRect(-50, -20, 760, 360) << QSize(600, 300) << QRect(0, 0, 760, 360);
    QTest::newRow("least size wins")
        << QRect(0, 0, 1280, 900) << QSize(1100, 300) << QRect(0, 0, 1100, 740);
  }

  void fitWithinTheScreen() {
    QFETCH(QRect, geometry);
    QFETCH(QSize, minimum);
    QFETCH(QRect, fitted);
    QCOMPARE(fitWithin(geometry, minimum, QRect(0, 0, 1024, 740)), fitted);
  }

  // The report window gives the Linux way to picture the storage media, and offers no mail to
  // a support address the build does not have.
  void errorReportAdviceAndContacts() {
    // With a disk utility the advice names it by its display name; without one it falls back to
    // lsblk.
    const QString withUtility = ErrorReportDialog::hardwareDetailsAdvice(
        DiskUtility{QStringLiteral("/usr/bin/gnome-disks"), QStringLiteral("Disks")});
    const QString without = ErrorReportDialog::hardwareDetailsAdvice(std::nullopt);
    QVERIFY(withUtility.startsWith(
        QStringLiteral("Open Disks > select your Storage Media and take screenshot.\n\n\n")));
    QVERIFY(without.contains(QStringLiteral("lsblk")));
    for (const auto& advice : {withUtility, without}) {
      QVERIFY(!advice.contains(QStringLiteral("Right-click on Computer")));
      QVERIFY(advice.endsWith(QStringLiteral("> take screenshot.")));
    }

    ErrorReportDialog dialog({"1D", "LD", "P", "Fetching drive details..."});
    // The contact button exists only when hasSupportEmail is true, and the report text mentions a
    // support email on the same condition.
    const bool mailable = dialog.findChild<QPushButton*>(QStringLiteral("contactSupport"));
    QCOMPARE(mailable, hasSupportEmail());
    QCOMPARE(dialog.reportText().contains(QStringLiteral("support email")), hasSupportEmail());
    QVERIFY(dialog.reportText().contains(dialog.errorMessage()));
    // No button may carry Review or Share in its text; a failing button's text is printed.
    for (auto* button : dialog.findChildren<QPushButton*>()) {
      QVERIFY2(!button->text().contains(QStringLiteral("Review")) &&
                   !button->text().contains(QStringLiteral("Share")),
               qPrintable(button->text()));
    }
  }

  // Retry pressed twice quickly reloads the drive list once, after the wait.
  void noDeviceRetryReloadsOnce() {
    PlatformWiring platform;
    DrivePage page(platform, SearchMode::Photo, &reporter_);
    NoDeviceDialog dialog(&page);
    // Both clicks land inside the 50 ms reload delay, so the second one must not start another
    // reload.
    dialog.setReloadDelay(50);
    QSignalSpy loaded(&page, &DrivePage::loaded);
    auto* retry = dialog.findChild<QPushButton*>(QStringLiteral("retry"));
    retry->click();
    retry->click();
    QVERIFY(dialog.retrying());
    QVERIFY(loaded.wait(60000));
    // A further 200 ms, four times the delay, gives a second reload time to show in the counts.
    QTest::qWait(200);
    QCOMPARE(dialog.reloads(), 1);
    QCOMPARE(loaded.count(), 1);
    QVERIFY(!dialog.retrying());
  }

  // Search More Partitions, Standard mode, on a disk whose table is empty but which holds a
  // FAT32 boot sector at sector 63: the partition joins the tree under the disk, once.
  void searchMorePartitionsAddsTheFoundPartition() {
    const QString part = dir_.filePath(QStringLiteral("part.img"));
    QProcess mkfs;
    // mkfs.fat -C creates a FAT32 image file of 40960 blocks; only its first 512 bytes, the boot
    // sector, are used.
    mkfs.start(QStringLiteral("mkfs.fat"), {QStringLiteral("-F"), QStringLiteral("32"),
                                            QStringLiteral("-C"), part, QStringLiteral("40960")});
    QVERIFY2(mkfs.waitForFinished(30000) && mkfs.exitCode() == 0,
             "mkfs.fat (dosfstools) is needed");
    QFile source(part);
    QVERIFY(source.open(QIODevice::ReadOnly));
    const QByteArray boot = source.read(512);
    const QString disk = dir_.filePath(QStringLiteral("lost-partition.img"));
    {
      QFile out(disk);
      QVERIFY(out.open(QIODevice::WriteOnly));
      QByteArray mbr(512, '\0');
      // The 55 AA boot signature with all four partition entries left zero gives a valid but empty
      // partition table.
      mbr[510] = '\x55';
      mbr[511] = '\xAA';
      out.write(mbr);
      // The boot sector lands at sector 63, byte 32256, and the disk is then extended to 128 MiB.
      out.seek(63 * 512);
      out.write(boot);
      out.resize(qint64(128) << 20);
    }
    PlatformWiring platform({disk.toStdString()});
    DrivePage page(platform, SearchMode::Photo, &reporter_);
    QSignalSpy loaded(&page, &DrivePage::loaded);
    page.reload();
    QVERIFY(loaded.wait(60000));
    QVERIFY(page.selectDevice(disk));
    test::DialogAnswerer answerer;
    QSignalSpy running(&page, &DrivePage::partitionSearchRunning);
    page.findChild<QPushButton*>(QStringLiteral("searchMorePartitions"))->click();
    // The start signal may already have come before wait begins, so a recorded count also passes.
    // On failure the dialog texts and window names are printed.
    QVERIFY2(running.wait(60000) || running.count() > 0,
             qPrintable(answerer.texts().join("/") + "#" + answerer.windows().join("/")));
    // partitionSearchRunning fires once when a search starts and once when it ends, so two
    // emissions mean the first search is over.
    QTRY_VERIFY_WITH_TIMEOUT(!page.searchingPartitions() && running.count() == 2, 60000);
    QTRY_COMPARE(answerer.texts().size(), 1);
    QVERIFY2(answerer.texts().first().startsWith(
                 QStringLiteral("Found 1 more partitions in selected Disk")),
             qPrintable(answerer.texts().first()));
    QVERIFY(answerer.windows().contains(QStringLiteral("partitionModeDialog")));
    // The found partition becomes the page's choice: a FAT32 partition whose minimum sector is 63.
    const auto choice = page.choice();
    QVERIFY(choice);
    QCOMPARE(choice->kind, DriveChoice::Kind::Partition);
    QCOMPARE(choice->partitionType, std::string("FAT32"));
    QCOMPARE(choice->minimum, quint64(63));

    // Searching the disk again adds nothing.
    QVERIFY(page.selectDevice(disk));
    answerer.clear();
    page.findChild<QPushButton*>(QStringLiteral("searchMorePartitions"))->click();
    // Four emissions mean the second search has started and ended too.
    QTRY_VERIFY_WITH_TIMEOUT(!page.searchingPartitions() && running.count() == 4, 60000);
    QTRY_COMPARE(answerer.texts().size(), 1);
    QVERIFY2(answerer.texts().first().startsWith(QStringLiteral("No more partitions found")),
             qPrintable(answerer.texts().first()));
  }

  // The type list comes from both files; Check All and Uncheck All; no ticked type is refused;
  // the summary counts equal the files written; double-click targets the listed file.
  void videoWindow() {
    const QString image = dir_.filePath(QStringLiteral("videos.img"));
    // The image holds the first three headers of the video signature file; laid holds their
    // extensions.
    const auto laid = writeHeaderImage(QStringLiteral(QUENDRIX_BIN_DIR "/KSWVideo.dll"), image, 3);
    QCOMPARE(laid.size(), 3);
    PlatformWiring platform({image.toStdString()});
    VideoWindow window(platform, QUENDRIX_BIN_DIR, "Video", &reporter_);
    QSignalSpy loaded(&window, &SearchWindow::drivesLoaded);
    window.drivePage()->reload();
    QVERIFY(loaded.wait(60000));
    QVERIFY(window.drivePage()->selectDevice(image));
    test::DialogAnswerer answerer;
    window.next();
    QCOMPARE(window.page(), 1);

    std::vector<carving::ExtensionItem> expected;
    // The expected type list is loaded from the same folder and mode the window uses; an empty
    // optional means it loaded.
    QVERIFY(!carving::loadModeExtensions(QUENDRIX_BIN_DIR, "Video", expected).has_value());
    auto* types = window.typeList();
    QCOMPARE(types->topLevelItemCount(), int(expected.size()));
    for (int i = 0; i < types->topLevelItemCount(); ++i) {
      QCOMPARE(types->topLevelItem(i)->text(0), QString::fromStdString(expected[i].text));
      // Every type starts ticked, in the order of the loaded list.
      QCOMPARE(types->topLevelItem(i)->checkState(0), Qt::Checked);
    }
    window.findChild<QPushButton*>(QStringLiteral("uncheckAll"))->click();
    for (int i = 0; i < types->topLevelItemCount(); ++i) {
      QCOMPARE(types->topLevelItem(i)->checkState(0), Qt::Unchecked);
    }
    const QString out = dir_.filePath(QStringLiteral("video-out"));
    QVERIFY(QDir().mkpath(out));
    window.findChild<QLineEdit*>(QStringLiteral("destination"))->setText(out);
    window.next();
    // With no type ticked, Next is refused with the no-extension message and the window stays on
    // page 1.
    QTRY_COMPARE(answerer.texts(), QStringList{QString::fromUtf8(carving::kNoExtensionMessage)});
    QCOMPARE(window.page(), 1);
    window.findChild<QPushButton*>(QStringLiteral("checkAll"))->click();
    for (int i = 0; i < types->topLevelItemCount(); ++i) {
      QCOMPARE(types->topLevelItem(i)->checkState(0), Qt::Checked);
    }

    // The image holds bare headers, no real videos: only whole extents keep them.
    window.findChild<QCheckBox*>(QStringLiteral("wholeExtents"))->setChecked(true);
    QSignalSpy ended(&window, &SearchWindow::searchEnded);
    window.next();
    QCOMPARE(window.page(), 2);
    QVERIFY(ended.wait(60000));
    QHash<QString, int> written;
    QDirIterator it(out, QDir::Files, QDirIterator::Subdirectories);
    int total = 0;
    while (it.hasNext()) {
      const QFileInfo file(it.next());
      if (file.fileName() == QStringLiteral("report.xml")) continue;  // the search's report
      // Files are counted by upper-cased suffix, the key the counts rows are compared against.
      ++written[file.suffix().toUpper()];
      ++total;
    }
    // At least one carved file for each laid header.
    QVERIFY(total >= 3);
    auto* counts = window.counts();
    int counted = 0;
    for (int i = 0; i < counts->topLevelItemCount(); ++i) {
      const auto* row = counts->topLevelItem(i);
      // Column 0 of a counts row names a type and column 1 gives its number, which must match the
      // files written. Summed over all rows it must also equal the total, so no file goes
      // uncounted.
      QCOMPARE(row->text(1).toInt(), written.value(row->text(0)));
      counted += row->text(1).toInt();
    }
    QCOMPARE(counted, total);
    // With no clearing in this test, the file list holds every file written.
    QCOMPARE(window.files()->count(), total);
    for (int i = 0; i < window.files()->count(); ++i) {
      const auto* item = window.files()->item(i);
      const auto path = item->data(Qt::UserRole).toString();
      QCOMPARE(QFileInfo(path).fileName(), item->text());
      QVERIFY(QFileInfo::exists(path));
    }
  }

  // The list empties itself at its limit (lowered from 2000 to 2 here) while the search goes
  // on; double-clicking what is listed afterwards opens that very file.
  void videoDoubleClickOpensTheRightFileAfterAClearing() {
    const QString image = dir_.filePath(QStringLiteral("cleared.img"));
    QCOMPARE(writeHeaderImage(QStringLiteral(QUENDRIX_BIN_DIR "/KSWVideo.dll"), image, 5).size(),
             5);
    PlatformWiring platform({image.toStdString()});
    VideoWindow window(platform, QUENDRIX_BIN_DIR, "Video", &reporter_);
    // The file list now empties itself at 2 items. The resize and show give items real on-screen
    // rectangles for the mouse clicks below.
    window.setClearThreshold(2);
    window.resize(900, 600);
    window.show();
    QSignalSpy loaded(&window, &SearchWindow::drivesLoaded);
    window.drivePage()->reload();
    QVERIFY(loaded.wait(60000));
    QVERIFY(window.drivePage()->selectDevice(image));
    test::DialogAnswerer answerer;
    window.next();
    QCOMPARE(window.page(), 1);
    const QString out = dir_.filePath(QStringLiteral("cleared-out"));
    QVERIFY(QDir().mkpath(out));
    window.findChild<QLineEdit*>(QStringLiteral("destination"))->setText(out);
    window.findChild<QCheckBox*>(QStringLiteral("wholeExtents"))->setChecked(true);
    QSignalSpy ended(&window, &SearchWindow::searchEnded);
    window.next();
    QVERIFY(ended.wait(60000));
    auto* files = window.files();
    int total = 0;
    QDirIterator it(out, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) total += QFileInfo(it.next()).fileName() != QStringLiteral("report.xml");
    QVERIFY(total >= 5);
    // Through a list of two, only the files after the last clearing are left.
    QCOMPARE(files->count(), (total - 1) % 2 + 1);
    UrlCatcher catcher;
    for (int i = 0; i < files->count(); ++i) {
      auto* item = files->item(i);
      // Scrolling first puts the item's centre inside the viewport before it is clicked and then
      // double-clicked.
      files->scrollToItem(item);
      const QPoint centre = files->visualItemRect(item).center();
      QTest::mouseClick(files->viewport(), Qt::LeftButton, {}, centre);
      QTest::mouseDClick(files->viewport(), Qt::LeftButton, {}, centre);
      // Each double-click must hand exactly one URL to the catcher. That URL must be the listed
      // file's name, exist on disk, and lie under the destination.
      QTRY_COMPARE(catcher.opened.size(), i + 1);
      const QString opened = catcher.opened.last().toLocalFile();
      QCOMPARE(QFileInfo(opened).fileName(), item->text());
      QVERIFY(QFileInfo::exists(opened));
      QVERIFY(opened.startsWith(out));
    }
    // No message box appears during the whole search.
    QVERIFY(answerer.texts().isEmpty());
  }
};

QTEST_MAIN(PiecesTest)
#include "pieces_test.moc"
