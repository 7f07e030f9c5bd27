/*
 * Drives the photo search window end to end over two disk images: a picture image laid by the test
 * support and a sample card unpacked by a script. Each image is passed to the platform wiring, and
 * each test opens a window through openOn. It then walks the pages with next and back and checks
 * the message texts a DialogAnswerer collects, the signals spies catch, and the files left in a
 * destination folder. initTestCase must run first, since it sets both image paths and loads the
 * signatures that every window is built with. The counting reporter is shared by all windows.
 */
#include <QCheckBox>
#include <QDirIterator>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include "carving/search_checks.hpp"
#include "carving/signature_file.hpp"
#include "gui_test_support.hpp"
#include "messages.hpp"
#include "partition_search_runner.hpp"
#include "photo_window.hpp"
#include "thumbnail_list.hpp"

using namespace quendrix;
using namespace quendrix::gui;

namespace {

// An opener that refuses every path with the given system error, as the kernel does for a disk
// the user has no rights on (the tests run as root, where file modes refuse nothing).
class RefusingOpener final : public storage::RawDeviceOpener {
 public:
  // The code is kept so lastError can report it after open has returned null, which is how the
  // caller learns why the device did not open.
  explicit RefusingOpener(std::errc error) : error_(std::make_error_code(error)) {}
  std::unique_ptr<storage::RawDevice> open(std::string_view) override { return nullptr; }
  std::error_code lastError() const override { return error_; }

 private:
  std::error_code error_;
};

}  // namespace

// Needed so std::errc can be a QTest data column and be read back with QFETCH.
Q_DECLARE_METATYPE(std::errc)

class PhotoWindowTest : public QObject {
  Q_OBJECT

 private:
  // Holds every image, sample and destination folder the tests make; QTemporaryDir removes it with
  // its contents when the test object is destroyed.
  QTemporaryDir dir_;
  QString image_;
  QString sample_;
  // Loaded once in initTestCase and given to every window openOn builds.
  carving::PhotoSignatures signatures_;
  test::CountingReporter reporter_;

  // Returns null when the drive list does not load within 60 seconds or the image cannot be
  // selected, so callers need only QVERIFY(window). The spy is made before reload so that an early
  // drivesLoaded is not missed.
  std::unique_ptr<PhotoWindow> openOn(const QString& image, const PlatformWiring& platform) {
    auto window = std::make_unique<PhotoWindow>(platform, signatures_, &reporter_);
    QSignalSpy loaded(window.get(), &SearchWindow::drivesLoaded);
    window->show();
    window->drivePage()->reload();
    if (!loaded.wait(60000)) return nullptr;
    if (!window->drivePage()->selectDevice(image)) return nullptr;
    return window;
  }

  // Collects carved files at any depth under the destination, leaving out the search's report.xml.
  // The list is sorted so two listings compare equal whatever order the directory gives.
  QStringList carvedFiles(const QString& destination) {
    QStringList files;
    QDirIterator it(destination, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
      const QString path = it.next();
      if (QFileInfo(path).fileName() != QStringLiteral("report.xml")) files << path;
    }
    files.sort();
    return files;
  }

 private slots:
  void initTestCase() {
    QVERIFY(dir_.isValid());
    image_ = dir_.filePath(QStringLiteral("pictures.img"));
    // writePictureImage must report four pictures laid, the count the "pictures laid in" row
    // expects.
    QCOMPARE(test::writePictureImage(image_, 4), 4);
    // The bundled sample card, unpacked by the script that ships beside it.
    QProcess unpack;
    unpack.start(QStringLiteral("bash"),
                 {QStringLiteral(QUENDRIX_SOURCE_DIR "/samples/unpack_sample"),
                  dir_.filePath(QStringLiteral("sample"))});
    QVERIFY(unpack.waitForFinished(120000));
    QCOMPARE(unpack.exitCode(), 0);
    // The unpack script prints the path of the unpacked image on standard output; trimmed drops
    // the trailing newline before the existence check.
    sample_ = QString::fromLocal8Bit(unpack.readAllStandardOutput()).trimmed();
    QVERIFY2(QFileInfo::exists(sample_), qPrintable(sample_));
    // loadPhotoSignatures returns an empty optional on success, so any value here is a load
    // failure.
    QVERIFY(!carving::loadPhotoSignatures(QUENDRIX_BIN_DIR, signatures_).has_value());
  }

  // Select the image disk, Next, destination, Next; the completion window comes; the
  // thumbnails are the carved pictures and every carved file is on disk. Back from page 2
  // clears the thumbnails and keeps the files.
  void searchShowsEveryCarvedPicture_data() {
    QTest::addColumn<bool>("bundledSample");
    QTest::addColumn<int>("pictures");
    QTest::newRow("pictures laid in") << false << 4;
    // Eight pictures: six of them deleted, in a FAT32 partition of a 40 MiB card.
    QTest::newRow("bundled sample card") << true << 8;
  }

  void searchShowsEveryCarvedPicture() {
    QFETCH(bool, bundledSample);
    QFETCH(int, pictures);
    // pictures is the least number of carved files expected, because the search may carve more
    // files than the pictures themselves.
    const QString image = bundledSample ? sample_ : image_;
    PlatformWiring platform({image.toStdString()});
    auto window = openOn(image, platform);
    QVERIFY(window);
    test::DialogAnswerer answerer;
    window->next();
    // Page 1 is where the destination is typed, and the thorough search box must start ticked
    // there.
    QCOMPARE(window->page(), 1);
    QVERIFY(window->thoroughBox()->isChecked());
    // Each row gets its own folder named by its data tag, so the two rows' outputs never mix in
    // the comparisons below.
    const QString out = dir_.filePath(QStringLiteral("out-") + QTest::currentDataTag());
    QVERIFY(QDir().mkpath(out));
    window->findChild<QLineEdit*>(QStringLiteral("destination"))->setText(out);
    QSignalSpy ended(window.get(), &SearchWindow::searchEnded);
    window->next();
    QCOMPARE(window->page(), 2);
    // The search may already have ended while next ran, so the count is checked first; wait alone
    // would miss a signal that was already emitted.
    QVERIFY(ended.count() == 1 || ended.wait(120000));
    // The first argument of searchEnded is false here, a search that ran to its end, where the
    // stop test expects true.
    QCOMPARE(ended.first().first().toBool(), false);
    QTRY_VERIFY(answerer.windows().contains(QStringLiteral("completionDialog")));
    // No message box text at all: the completion window is the only window expected.
    QVERIFY(answerer.texts().isEmpty());

    const auto files = carvedFiles(out);
    QVERIFY2(files.size() >= pictures, qPrintable(files.join(QLatin1Char('\n'))));
    auto* list = window->thumbnails();
    // Thumbnails decode in the background, so icons are compared only after the pending decodes
    // reach zero.
    QTRY_COMPARE_WITH_TIMEOUT(list->pendingDecodes(), 0, 60000);
    QStringList shown;
    for (int i = 0; i < list->count(); ++i) {
      // Each item keeps the carved file's path under Qt::UserRole and shows its file name as text.
      const auto path = list->item(i)->data(Qt::UserRole).toString();
      QVERIFY(QFileInfo::exists(path));
      QCOMPARE(QFileInfo(path).fileName(), list->item(i)->text());
      shown << QFileInfo(path).absoluteFilePath();
      // The thumbnail shown is the one made from the carved file (the default picture when
      // the file does not decode).
      QImage expected = ThumbnailList::makeThumbnail(path);
      if (expected.isNull()) expected = ThumbnailList::defaultPicture();
      // The icon is drawn at the expected size, and both images are converted to RGB32, so that a
      // different pixel format alone cannot fail an equal picture.
      const QImage placed = list->item(i)->icon().pixmap(expected.size()).toImage();
      QCOMPARE(placed.convertToFormat(QImage::Format_RGB32),
               expected.convertToFormat(QImage::Format_RGB32));
    }
    shown.sort();
    QStringList onDisk;
    for (const auto& f : files) onDisk << QFileInfo(f).absoluteFilePath();
    // Both lists hold absolute paths and are sorted, so equality means every carved file has one
    // thumbnail and no thumbnail points anywhere else.
    QCOMPARE(shown, onDisk);
    // The pictures decode into real thumbnails.
    QVERIFY(!ThumbnailList::makeThumbnail(files.first()).isNull());
    QCOMPARE(window->statusText(), QString::fromUtf8(kResultsGuidance));

    // Back from the results page empties the thumbnail list, but listing the folder again must
    // give the same carved files.
    window->back();
    QCOMPARE(window->page(), 1);
    QCOMPARE(list->count(), 0);
    QCOMPARE(carvedFiles(out), files);
  }

  void pageZeroRefusals_data() {
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    QTest::addColumn<QString>("message");
    // All the bad-end rows share one message; only the empty start has its own.
    const auto endMessage = QString::fromUtf8(carving::kEndSectorMessage);
    QTest::newRow("end is start plus one") << "10"
                                           << "11" << endMessage;
    QTest::newRow("end equals start") << "10"
                                      << "10" << endMessage;
    QTest::newRow("end zero") << "0"
                              << "0" << endMessage;
    QTest::newRow("end empty") << "0"
                               << "" << endMessage;
    QTest::newRow("start empty") << ""
                                 << "100" << QString::fromUtf8(kStartSectorMessage);
  }

  void pageZeroRefusals() {
    QFETCH(QString, start);
    QFETCH(QString, end);
    QFETCH(QString, message);
    PlatformWiring platform({image_.toStdString()});
    auto window = openOn(image_, platform);
    QVERIFY(window);
    // The range texts are set straight on the drive page, so next runs its range checks on them.
    window->drivePage()->setRangeTexts(start, end);
    test::DialogAnswerer answerer;
    window->next();
    QTRY_COMPARE(answerer.texts(), QStringList{message});
    // A refused Next leaves the window on page 0.
    QCOMPARE(window->page(), 0);
  }

  void refusedOpenSaysWhy_data() {
    QTest::addColumn<std::errc>("error");
    QTest::addColumn<QString>("message");
    const auto permission = QString::fromUtf8(kPermissionMessage);
    // Both permission codes map to the permission message, while an I/O error maps to the
    // unavailable-drive message.
    QTest::newRow("EACCES") << std::errc::permission_denied << permission;
    QTest::newRow("EPERM") << std::errc::operation_not_permitted << permission;
    QTest::newRow("EIO") << std::errc::io_error << QString::fromUtf8(kDriveUnavailableMessage);
  }

  // A disk the system will not open: Next on the drive page says why and names the fix, and
  // "Search More Partitions" says the same instead of an empty result.
  void refusedOpenSaysWhy() {
    QFETCH(std::errc, error);
    QFETCH(QString, message);
    PlatformWiring platform({image_.toStdString()});
    auto window = openOn(image_, platform);
    QVERIFY(window);
    // The refusing opener is installed only after the drive list has loaded, so listing and
    // selecting the image use the normal opener and only the open on Next is refused.
    platform.setOpenerFactory([error] { return std::make_unique<RefusingOpener>(error); });
    test::DialogAnswerer answerer;
    window->next();
    QTRY_COMPARE(answerer.texts(), QStringList{message});
    QCOMPARE(window->page(), 0);
    // For the permission rows the message must also name sudo -E, pkexec and the 'disk' group; the
    // I/O row skips this check.
    QVERIFY(message != QString::fromUtf8(kPermissionMessage) ||
            (message.contains(QStringLiteral("sudo -E")) &&
             message.contains(QStringLiteral("pkexec")) &&
             message.contains(QStringLiteral("'disk' group"))));

    // The partition search is driven directly with the same refusing opener, without a window.
    RefusingOpener opener(error);
    NullProgressSink progress;
    PartitionSearchTarget target;
    target.devicePath = image_.toStdString();
    target.totalSectors = 64;
    deepsearch::FoundPartitionList found;
    // A default-made stop_token can never be stopped, so only the refused open ends this search.
    const auto result = runPartitionSearch(target, opener, progress, reporter_, SearchMode::Photo,
                                           std::stop_token{}, found);
    QVERIFY(result.added.empty());
    // Only permission errors must give exactly the window's message; for other errors any
    // non-empty message passes.
    if (permissionDenied(std::make_error_code(error))) {
      QCOMPARE(QString::fromStdString(result.message), message);
    } else {
      QVERIFY(!result.message.empty());
    }
  }

  void branchItemIsRefused() {
    PlatformWiring platform({image_.toStdString()});
    auto window = openOn(image_, platform);
    QVERIFY(window);
    // The "My Computer" item is a branch of the drive tree, not a drive, so Next must ask for a
    // drive to be selected.
    QVERIFY(window->drivePage()->selectItemContaining(QStringLiteral("My Computer")));
    test::DialogAnswerer answerer;
    window->next();
    QTRY_COMPARE(answerer.texts(), QStringList{QString::fromUtf8(kSelectDriveMessage)});
    QCOMPARE(window->page(), 0);
  }

  void missingDestinationIsRefusedAndNotCreated() {
    PlatformWiring platform({image_.toStdString()});
    auto window = openOn(image_, platform);
    QVERIFY(window);
    test::DialogAnswerer answerer;
    window->next();
    QCOMPARE(window->page(), 1);
    // A path inside the temporary directory that nothing creates.
    const QString missing = dir_.filePath(QStringLiteral("not-there"));
    window->findChild<QLineEdit*>(QStringLiteral("destination"))->setText(missing);
    window->next();
    QTRY_COMPARE(answerer.texts(), QStringList{QString::fromUtf8(carving::kDestinationMessage)});
    QCOMPARE(window->page(), 1);
    // The refusal must not create the missing folder as a side effect.
    QVERIFY(!QFileInfo::exists(missing));
  }

  // Stop Search with Yes during the first pass: the search ends stopped, without a second pass.
  void stopDuringFirstPassSkipsTheSecond() {
    // A 2 GiB image of zeros, so that the first pass is still running when Stop is clicked.
    const QString big = dir_.filePath(QStringLiteral("big.img"));
    {
      QFile file(big);
      QVERIFY(file.open(QIODevice::WriteOnly));
      // resize sets the length without writing data, and the file is closed at the end of this
      // scope, before the search opens it.
      QVERIFY(file.resize(qint64(2) << 30));
    }
    PlatformWiring platform({big.toStdString()});
    auto window = openOn(big, platform);
    QVERIFY(window);
    test::DialogAnswerer answerer;
    window->next();
    const QString out = dir_.filePath(QStringLiteral("stopped"));
    QVERIFY(QDir().mkpath(out));
    window->findChild<QLineEdit*>(QStringLiteral("destination"))->setText(out);
    QSignalSpy ended(window.get(), &SearchWindow::searchEnded);
    window->next();
    // The search must already be running after next returns, so the Stop click lands in the first
    // pass.
    QVERIFY(window->searching());
    // Queued before the click so that the stop question gets Yes when it appears.
    answerer.queueAnswer(true);
    window->findChild<QPushButton*>(QStringLiteral("stopSearch"))->click();
    QVERIFY(ended.count() == 1 || ended.wait(120000));
    QCOMPARE(ended.first().first().toBool(), true);
    QVERIFY(answerer.texts().contains(QString::fromUtf8(kStopQuestion)));
    QVERIFY(window->lastOutcome().stopped);
    // omitted.ran false means no second pass ran, and its Omitted folder must not exist.
    QVERIFY(!window->lastOutcome().omitted.ran);
    QVERIFY(!QFileInfo::exists(out +
                               QStringLiteral("/Quendrix (Photo and Video)/Photo Search/Omitted")));
  }
};

QTEST_MAIN(PhotoWindowTest)
#include "photo_window_test.moc"
