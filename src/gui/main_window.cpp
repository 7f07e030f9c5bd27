/*
 * Runs the main window's path into a search and back. chooseMode builds a photo or video search
 * window with its own no-device dialog, then starts a drive reload behind the wait box. When the
 * drives are loaded, drivesLoaded hides the main window and shows the search window. When the
 * search window closes, searchClosed reverses that. Device events come from a socket notifier on
 * the monitor's descriptor or from a worker thread. Each one restarts a single-shot timer, and its
 * timeout reloads the drive tree only while the search window is idle on its drive page. loading_
 * and reloadingForDevice_ tell drivesLoaded whether a load was the first one or a device reload.
 */
#include "main_window.hpp"

#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>
#include <utility>

#include "about_dialog.hpp"
#include "diagnostics/report_text.hpp"
#include "disk_utility.hpp"
#include "drive_page.hpp"
#include "messages.hpp"
#include "no_device_dialog.hpp"
#include "photo_window.hpp"
#include "screen_fit.hpp"
#include "shell_open.hpp"
#include "startup/command_line.hpp"
#include "thumbnail_geometry.hpp"
#include "video_window.hpp"
#include "wait_box.hpp"

namespace quendrix::gui {

namespace {

// A frame whose every click (picture, title, description) chooses its mode.
class ModeFrame : public QFrame {
 public:
  ModeFrame(std::function<void()> onClick) : onClick_(std::move(onClick)) {
    setCursor(Qt::PointingHandCursor);
  }

 protected:
  // Only a left-button release chooses the mode. The push button inside the frame handles its own
  // click and calls chooseMode through its own connection.
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton) onClick_();
  }

 private:
  std::function<void()> onClick_;
};

}  // namespace

// reporter_ gets this window as its UI object, so reports from workers are shown on this window's
// thread. It writes entries to the context's error log path.
MainWindow::MainWindow(AppContext& context, QWidget* parent)
    : QWidget(parent), context_(context), reporter_(context.errorLogPath, this) {
  setObjectName(QStringLiteral("mainWindow"));
  setWindowTitle(QString::fromUtf8(diagnostics::kProductName));
  setWindowIcon(style()->standardIcon(QStyle::SP_DriveHDIcon));
  auto* layout = new QVBoxLayout(this);

  auto* header = new QHBoxLayout;
  auto* banner = new QLabel(QString::fromUtf8(diagnostics::kProductName));
  banner->setObjectName(QStringLiteral("banner"));
  QFont big = banner->font();
  big.setBold(true);
  big.setPointSizeF(big.pointSizeF() * 1.8);
  banner->setFont(big);
  header->addWidget(banner, 1);
  auto* about = new QPushButton(QStringLiteral("About"));
  about->setObjectName(QStringLiteral("about"));
  header->addWidget(about);
  layout->addLayout(header);
  auto* prompt = new QLabel(QStringLiteral("Choose how to search for your lost files:"));
  layout->addWidget(prompt);

  auto* modes = new QHBoxLayout;
  modes->addWidget(modeFrame(SearchMode::Photo, QStringLiteral("Photo Search"),
                             QStringLiteral("Recover photos and pictures from memory cards, USB "
                                            "sticks and disks, and watch them come back as "
                                            "thumbnails."),
                             QStringLiteral("Photo")));
  modes->addWidget(modeFrame(SearchMode::Video, QStringLiteral("Video Search"),
                             QStringLiteral("Recover videos: choose the video types to look "
                                            "for, and see every recovered file listed."),
                             QStringLiteral("Video")));
  layout->addLayout(modes, 1);

  auto* links = new QHBoxLayout;
  auto* help = new QPushButton(QStringLiteral("Need Help on these Search Types?"));
  help->setObjectName(QStringLiteral("searchTypeHelp"));
  auto* disks = new QPushButton(QStringLiteral("Open Disk Management"));
  disks->setObjectName(QStringLiteral("openDiskManagement"));
  auto* log = new QPushButton(QStringLiteral("Open Error Log"));
  log->setObjectName(QStringLiteral("openErrorLog"));
  links->addWidget(help);
  links->addStretch();
  links->addWidget(disks);
  links->addWidget(log);
  layout->addLayout(links);

  connect(about, &QPushButton::clicked, this, [this] { showAbout(this); });
  connect(help, &QPushButton::clicked, this, [this] { showSearchTypeHelp(this); });
  connect(disks, &QPushButton::clicked, this, &MainWindow::openDiskManagement);
  connect(log, &QPushButton::clicked, this, &MainWindow::openErrorLog);

  waitBox_ = new WaitBox(this);
  // The reload wait is single-shot and defaults to 3000 ms. setReloadDelay changes it, and
  // chooseMode copies the current interval into each new no-device dialog.
  deviceReload_.setSingleShot(true);
  deviceReload_.setInterval(3000);
  connect(&deviceReload_, &QTimer::timeout, this, &MainWindow::reloadForDevice);
  resize(760, 360);
  fitToScreen(this);
  // A change of the screen's resolution fits the windows to it again.
  if (auto* display = screen()) {
    connect(display, &QScreen::availableGeometryChanged, this, [this] {
      fitToScreen(this);
      // search_ is a QPointer, so it reads null once the search window is destroyed, and the refit
      // then skips it.
      if (search_) fitToScreen(search_);
    });
  }
}

MainWindow::~MainWindow() {
  // The search window is built with no parent here, so it is deleted explicitly. data() is null if
  // it is already gone, and deleting null does nothing.
  delete search_.data();
}

QWidget* MainWindow::modeFrame(SearchMode mode, const QString& title, const QString& description,
                               const QString& button) {
  // The frame's click and the push button both call chooseMode with the same mode. Object names
  // come from the button text: "Photo" gives photoFrame, photoPicture, photoTitle,
  // photoDescription and photoButton.
  auto* frame = new ModeFrame([this, mode] { chooseMode(mode); });
  frame->setObjectName(button.toLower() + QStringLiteral("Frame"));
  frame->setFrameShape(QFrame::StyledPanel);
  auto* layout = new QVBoxLayout(frame);
  auto* picture = new QLabel;
  picture->setObjectName(button.toLower() + QStringLiteral("Picture"));
  const auto icon = style()->standardIcon(
      mode == SearchMode::Photo ? QStyle::SP_FileDialogContentsView : QStyle::SP_MediaPlay);
  picture->setPixmap(icon.pixmap(80, 80));
  picture->setAlignment(Qt::AlignCenter);
  layout->addWidget(picture);
  auto* heading = new QLabel(title);
  heading->setObjectName(button.toLower() + QStringLiteral("Title"));
  QFont bold = heading->font();
  bold.setBold(true);
  bold.setPointSizeF(bold.pointSizeF() * 1.3);
  heading->setFont(bold);
  heading->setAlignment(Qt::AlignCenter);
  layout->addWidget(heading);
  auto* text = new QLabel(description);
  text->setObjectName(button.toLower() + QStringLiteral("Description"));
  text->setWordWrap(true);
  text->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  layout->addWidget(text);
  layout->addStretch(1);
  auto* push = new QPushButton(button);
  push->setObjectName(button.toLower() + QStringLiteral("Button"));
  push->setMinimumHeight(36);
  layout->addWidget(push);
  connect(push, &QPushButton::clicked, this, [this, mode] { chooseMode(mode); });
  return frame;
}

void MainWindow::chooseMode(SearchMode mode) {
  // mode_ is stored before the loading check. A second choice during a load therefore changes
  // mode() but builds no window, and the load in progress finishes with the first window.
  mode_ = mode;
  if (loading_) return;
  loading_ = true;
  waitBox_->start();
  SearchWindow* window = nullptr;
  // Photo builds a PhotoWindow over the loaded photo signatures. Any other mode builds a
  // VideoWindow, named "Signature" for SearchMode::Signature and "Video" otherwise.
  if (mode == SearchMode::Photo) {
    window = new PhotoWindow(context_.platform, context_.photo, &reporter_);
  } else {
    window = new VideoWindow(context_.platform, context_.signatureFolder,
                             mode == SearchMode::Signature ? "Signature" : "Video", &reporter_);
  }
  ++windowsCreated_;
  search_ = window;
  // The no-device dialog is a child of the search window, so it is destroyed with it. It takes the
  // current reload wait, which keeps any shortened delay.
  noDevice_ = new NoDeviceDialog(window->drivePage(), window);
  noDevice_->setReloadDelay(deviceReload_.interval());
  // Both connections are made before reload(), so drivesLoaded hears the first load even if it
  // finishes at once.
  connect(window, &SearchWindow::drivesLoaded, this, &MainWindow::drivesLoaded);
  connect(window, &SearchWindow::closed, this, &MainWindow::searchClosed);
  window->drivePage()->reload();
}

// A load with loading_ set is the first load after chooseMode and swaps the windows. A later load
// matters only if reloadForDevice started it.
void MainWindow::drivesLoaded(bool holdsDrives) {
  if (!loading_) {
    // A reload after a device event: with no drive left the user is told how to connect one.
    if (std::exchange(reloadingForDevice_, false) && !holdsDrives && !noDevice_->isVisible())
      askForDevice();
    return;
  }
  loading_ = false;
  waitBox_->finish();
  // The main window stays hidden while a search window is up; searchClosed shows it again.
  hide();
  search_->show();
  search_->raise();
  emit searchWindowShown(search_);
  // With an empty drive tree, the no-device dialog opens modally right after the search window
  // appears.
  if (!holdsDrives) askForDevice();
}

void MainWindow::askForDevice() {
  // exec() blocks in a local event loop. Any result other than Accepted (Exit, or closing the
  // dialog) closes the search window, which leads to searchClosed. search_ is tested because the
  // QPointer is null once that window no longer exists.
  if (noDevice_->exec() != QDialog::Accepted && search_) search_->close();
}

void MainWindow::searchClosed() {
  // deleteLater is used because this runs from the search window's own closed signal. The
  // no-device dialog is its child, so for that dialog only the pointer is cleared.
  if (search_) search_->deleteLater();
  search_ = nullptr;
  noDevice_ = nullptr;
  // Stopping the timer and clearing the flag keeps a pending device reload from reaching a window
  // that is going away.
  deviceReload_.stop();
  reloadingForDevice_ = false;
  mode_ = SearchMode::None;
  show();
  raise();
}

void MainWindow::openErrorLog() {
  openWithShell(this, QString::fromStdString(context_.errorLogPath.string()));
}

void MainWindow::openDiskManagement() {
  // The message appears when no utility is found or when it fails to start as a detached process.
  if (const auto utility = findDiskUtility(); utility && QProcess::startDetached(utility->path, {}))
    return;
  showMessage(this, QStringLiteral("No disk utility is installed: install gnome-disks or "
                                   "partitionmanager to manage disks and partitions."));
}

void MainWindow::watchDevices() {
  // The monitor is held by shared_ptr. The worker lambda captures its own copy, so the monitor
  // stays alive while run() blocks.
  auto monitor = std::shared_ptr<storage::DeviceMonitor>(context_.platform.makeDeviceMonitor());
  // A failure to start only shows a warning; the program goes on with no device events.
  if (const auto failure = monitor->start(); !failure.empty()) {
    QMessageBox box(
        QMessageBox::Warning, QStringLiteral("Message"),
        QStringLiteral("Can't register device notification: ") + QString::fromStdString(failure),
        QMessageBox::Ok, this);
    box.exec();
    return;
  }
  deviceMonitor_ = monitor;
  // A monitor with a readable descriptor is served by the event loop on the GUI thread.
  // dispatchPending runs callbacks that only set flags. Each wake-up then gives at most one
  // deviceChanged, counted as an arrival if any arrival came.
  if (const int descriptor = monitor->readyDescriptor(); descriptor >= 0) {
    deviceNotifier_ = std::make_unique<QSocketNotifier>(descriptor, QSocketNotifier::Read);
    connect(deviceNotifier_.get(), &QSocketNotifier::activated, this, [this] {
      storage::DeviceCallbacks callbacks;
      bool arrived = false, removed = false;
      callbacks.onArrival = [&arrived](const storage::DeviceEvent&) { arrived = true; };
      callbacks.onRemoval = [&removed](const storage::DeviceEvent&) { removed = true; };
      deviceMonitor_->dispatchPending(callbacks);
      if (arrived || removed) deviceChanged(arrived);
    });
    return;
  }
  // Otherwise run() blocks on the worker thread until the stop token fires. Its callbacks post
  // deviceChanged back to this window's thread as queued calls, because widgets must not be
  // touched from another thread.
  monitor_.start([this, monitor](std::stop_token stop) {
    storage::DeviceCallbacks callbacks;
    callbacks.onArrival = [this](const storage::DeviceEvent&) {
      QMetaObject::invokeMethod(
          this, [this] { deviceChanged(true); }, Qt::QueuedConnection);
    };
    callbacks.onRemoval = [this](const storage::DeviceEvent&) {
      QMetaObject::invokeMethod(
          this, [this] { deviceChanged(false); }, Qt::QueuedConnection);
    };
    monitor->run(callbacks, stop);
  });
}

void MainWindow::setReloadDelay(int milliseconds) {
  // Both intervals are set together, so the device reload wait and the dialog's retry wait stay
  // equal.
  deviceReload_.setInterval(milliseconds);
  if (noDevice_ != nullptr) noDevice_->setReloadDelay(milliseconds);
}

void MainWindow::deviceChanged(bool arrival) {
  // While the no-device dialog is open, it handles the event: an arrival retries, and a removal is
  // ignored.
  if (noDevice_ != nullptr && noDevice_->isVisible()) {
    if (arrival) noDevice_->retry();
    return;
  }
  // A device brings several events (the disk, then each partition): the wait restarts with
  // each, so that one reload follows them all.
  if (search_ && !loading_ && search_->page() == 0) deviceReload_.start();
}

void MainWindow::reloadForDevice() {
  // The state is checked again at timeout because it may have changed during the wait, for example
  // if a search has started. A skipped reload is dropped, not queued.
  if (!search_ || loading_ || search_->page() != 0 || search_->searching()) return;
  auto* drives = search_->drivePage();
  // A drive load already running, or a partition search on the drive page, also skips the reload.
  if (drives->loading() || drives->searchingPartitions()) return;
  // The flag is set before reload() so that drivesLoaded knows this load came from a device event.
  reloadingForDevice_ = true;
  drives->reload();
}

void MainWindow::handleCommandLine(const std::string& commandLine) {
  const auto path = QString::fromStdString(startup::normaliseCommandLine(commandLine));
  // When normalising leaves an empty string, nothing was given and no message is shown.
  if (path.isEmpty()) return;
  showMessage(this,
              QStringLiteral("Opening a recovery Log (index of recovered files and folders) file "
                             "comes with the Basic Search and Deep Search windows, which this "
                             "version of Quendrix (Photo and Video) does not have yet.\n\nThe "
                             "log was not opened: ") +
                  QDir::toNativeSeparators(path) +
                  QStringLiteral("\n\nUse Photo Search or Video Search to recover your files."));
}

void MainWindow::closeEvent(QCloseEvent* event) {
  // show() comes first because the main window is hidden while a search window is up, and the
  // question needs a visible parent.
  show();
  // No is the default button. It ignores the event, so the program keeps running.
  if (!askQuestion(this, QString::fromUtf8(kExitQuestion))) {
    event->ignore();
    return;
  }
  // Temporary copies in the temp folder are deleted only once the exit is confirmed.
  deleteTemporaryCopies(context_.tempFolder);
  event->accept();
}

}  // namespace quendrix::gui
