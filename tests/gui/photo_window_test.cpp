#include <QCheckBox>
#include <QDirIterator>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include "carving/search_checks.hpp"
#include "carving/signature_file.hpp"
#include "gui_test_support.hpp"
#include "messages.hpp"
#include "photo_window.hpp"
#include "thumbnail_list.hpp"

using namespace quendrix;
using namespace quendrix::gui;

class PhotoWindowTest : public QObject {
  Q_OBJECT

 private:
  QTemporaryDir dir_;
  QString image_;
  carving::PhotoSignatures signatures_;
  test::CountingReporter reporter_;

  std::unique_ptr<PhotoWindow> openOn(const QString& image, const PlatformWiring& platform) {
    auto window = std::make_unique<PhotoWindow>(platform, signatures_, &reporter_);
    QSignalSpy loaded(window.get(), &SearchWindow::drivesLoaded);
    window->show();
    window->drivePage()->reload();
    if (!loaded.wait(60000)) return nullptr;
    if (!window->drivePage()->selectDevice(image)) return nullptr;
    return window;
  }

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
    QCOMPARE(test::writePictureImage(image_, 4), 4);
    QVERIFY(!carving::loadPhotoSignatures(QUENDRIX_BIN_DIR, signatures_).has_value());
  }

  // Select the image disk, Next, destination, Next; the completion window comes; the
  // thumbnails are the carved pictures and every carved file is on disk. Back from page 2
  // clears the thumbnails and keeps the files.
  void searchShowsEveryCarvedPicture() {
    PlatformWiring platform({image_.toStdString()});
    auto window = openOn(image_, platform);
    QVERIFY(window);
    test::DialogAnswerer answerer;
    window->next();
    QCOMPARE(window->page(), 1);
    QVERIFY(window->thoroughBox()->isChecked());
    const QString out = dir_.filePath(QStringLiteral("out"));
    QVERIFY(QDir().mkpath(out));
    window->findChild<QLineEdit*>(QStringLiteral("destination"))->setText(out);
    QSignalSpy ended(window.get(), &SearchWindow::searchEnded);
    window->next();
    QCOMPARE(window->page(), 2);
    QVERIFY(ended.wait(120000));
    QCOMPARE(ended.first().first().toBool(), false);
    QTRY_VERIFY(answerer.windows().contains(QStringLiteral("completionDialog")));
    QVERIFY(answerer.texts().isEmpty());

    const auto files = carvedFiles(out);
    QVERIFY2(files.size() >= 4, qPrintable(files.join(QLatin1Char('\n'))));
    auto* list = window->thumbnails();
    QTRY_COMPARE_WITH_TIMEOUT(list->pendingDecodes(), 0, 60000);
    QStringList shown;
    for (int i = 0; i < list->count(); ++i) {
      const auto path = list->item(i)->data(Qt::UserRole).toString();
      QVERIFY(QFileInfo::exists(path));
      QCOMPARE(QFileInfo(path).fileName(), list->item(i)->text());
      shown << QFileInfo(path).absoluteFilePath();
    }
    shown.sort();
    QStringList onDisk;
    for (const auto& f : files) onDisk << QFileInfo(f).absoluteFilePath();
    QCOMPARE(shown, onDisk);
    // The pictures decode into real thumbnails.
    QVERIFY(!ThumbnailList::makeThumbnail(files.first()).isNull());
    QCOMPARE(window->statusText(), QString::fromUtf8(kResultsGuidance));

    window->back();
    QCOMPARE(window->page(), 1);
    QCOMPARE(list->count(), 0);
    QCOMPARE(carvedFiles(out), files);
  }

  void pageZeroRefusals_data() {
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    QTest::addColumn<QString>("message");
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
    window->drivePage()->setRangeTexts(start, end);
    test::DialogAnswerer answerer;
    window->next();
    QTRY_COMPARE(answerer.texts(), QStringList{message});
    QCOMPARE(window->page(), 0);
  }

  void branchItemIsRefused() {
    PlatformWiring platform({image_.toStdString()});
    auto window = openOn(image_, platform);
    QVERIFY(window);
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
    const QString missing = dir_.filePath(QStringLiteral("not-there"));
    window->findChild<QLineEdit*>(QStringLiteral("destination"))->setText(missing);
    window->next();
    QTRY_COMPARE(answerer.texts(), QStringList{QString::fromUtf8(carving::kDestinationMessage)});
    QCOMPARE(window->page(), 1);
    QVERIFY(!QFileInfo::exists(missing));
  }

  // Stop Search with Yes during the first pass: the search ends stopped, without a second pass.
  void stopDuringFirstPassSkipsTheSecond() {
    const QString big = dir_.filePath(QStringLiteral("big.img"));
    {
      QFile file(big);
      QVERIFY(file.open(QIODevice::WriteOnly));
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
    QVERIFY(window->searching());
    answerer.queueAnswer(true);
    window->findChild<QPushButton*>(QStringLiteral("stopSearch"))->click();
    QVERIFY(ended.count() == 1 || ended.wait(120000));
    QCOMPARE(ended.first().first().toBool(), true);
    QVERIFY(answerer.texts().contains(QString::fromUtf8(kStopQuestion)));
    QVERIFY(window->lastOutcome().stopped);
    QVERIFY(!window->lastOutcome().omitted.ran);
    QVERIFY(!QFileInfo::exists(out +
                               QStringLiteral("/Quendrix (Photo and Video)/Photo Search/Omitted")));
  }
};

QTEST_MAIN(PhotoWindowTest)
#include "photo_window_test.moc"
