/*
 * Runs a three-page search wizard shared by the search modes. Page 0 picks a drive and sector
 * range, page 1 shows the subclass options and a destination, and page 2 runs the search with
 * results and progress. Next and Back move between pages with checks at each step. The search runs
 * on worker_ with its own opener, and it reports progress, status and output errors through
 * bridge_ back to the UI thread. It ends in searchDone when the worker finishes. Subclasses
 * provide the hooks and must call build() from their constructor once the window title is set.
 */
#include "search_window.hpp"

#include <QCheckBox>

#include <QCloseEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <system_error>

#include "carving/search_checks.hpp"
#include "completion_dialog.hpp"
#include "diagnostics/report_text.hpp"
#include "messages.hpp"
#include "screen_fit.hpp"
#include "shell_open.hpp"
#include "storage/size_text.hpp"
#include "thumbnail_geometry.hpp"

namespace quendrix::gui {

namespace {

// Text that toULongLong cannot read as a whole unsigned number, including empty text, gives
// nullopt.
std::optional<std::uint64_t> sectorNumber(const QString& text) {
  bool ok = false;
  const auto value = text.toULongLong(&ok);
  if (!ok) return std::nullopt;
  return value;
}

}  // namespace

SearchWindow::SearchWindow(const PlatformWiring& platform, SearchMode mode,
                           diagnostics::ErrorReporter* reporter, QWidget* parent)
    : QWidget(parent), platform_(platform), mode_(mode), reporter_(reporter) {
  // The window is not deleted on close, so it can be hidden and reopened; closed() tells its
  // owner.
  setAttribute(Qt::WA_DeleteOnClose, false);
  connect(&bridge_, &CarvingBridge::progressed, this,
          [this](qulonglong done, qulonglong total, qulonglong) { showProgress(done, total); });
  connect(&bridge_, &CarvingBridge::statusChanged, this,
          [this](const QString& text) { passText_->setText(text); });
  connect(&bridge_, &CarvingBridge::outputFailure, this,
          [this](const QString& text) { showMessage(this, text); });
}

SearchWindow::~SearchWindow() = default;

void SearchWindow::build() {
  auto* layout = new QVBoxLayout(this);
  // The heading copies the current window title, so subclasses set the title before calling
  // build().
  auto* title = new QLabel(windowTitle());
  QFont heading = title->font();
  heading.setBold(true);
  heading.setPointSizeF(heading.pointSizeF() * 1.4);
  title->setFont(heading);
  layout->addWidget(title);

  stack_ = new QStackedWidget;
  drivePage_ = new DrivePage(platform_, mode_, reporter_);
  stack_->addWidget(drivePage_);

  auto* options = new QWidget;
  auto* optionsLayout = new QVBoxLayout(options);
  optionsLayout->setContentsMargins(0, 0, 0, 0);
  buildOptions(optionsLayout);
  // Added after the subclass options, so it appears below them on page 1.
  wholeExtents_ = new QCheckBox(
      QStringLiteral("Keep each file's whole extent (do not end files where their format ends)"));
  wholeExtents_->setObjectName(QStringLiteral("wholeExtents"));
  wholeExtents_->setToolTip(
      QStringLiteral("Each file then runs to the next file found or to its type's maximum size, "
                     "as in earlier versions."));
  optionsLayout->addWidget(wholeExtents_);
  auto* destinationLabel = new QLabel(
      QStringLiteral("Browse path where the recovered data will be saved by Quendrix (Photo and "
                     "Video)"));
  optionsLayout->addWidget(destinationLabel);
  auto* destinationRow = new QHBoxLayout;
  destination_ = new QLineEdit;
  destination_->setObjectName(QStringLiteral("destination"));
  browse_ = new QPushButton(QStringLiteral("Browse"));
  browse_->setObjectName(QStringLiteral("browse"));
  destinationRow->addWidget(destination_, 1);
  destinationRow->addWidget(browse_);
  optionsLayout->addLayout(destinationRow);
  stack_->addWidget(options);

  auto* search = new QWidget;
  auto* searchLayout = new QVBoxLayout(search);
  searchLayout->setContentsMargins(0, 0, 0, 0);
  searchLayout->addWidget(buildResults(), 1);
  progress_ = new QProgressBar;
  progress_->setObjectName(QStringLiteral("searchProgress"));
  progress_->setRange(0, 100);
  searchLayout->addWidget(progress_);
  progressRow_ = new QWidget;
  auto* row = new QHBoxLayout(progressRow_);
  row->setContentsMargins(0, 0, 0, 0);
  currentSector_ = new QLabel;
  currentSector_->setObjectName(QStringLiteral("currentSector"));
  totalText_ = new QLabel;
  passText_ = new QLabel;
  passText_->setObjectName(QStringLiteral("passText"));
  row->addWidget(currentSector_);
  row->addWidget(new QLabel(QStringLiteral(" of total")));
  row->addWidget(totalText_);
  row->addWidget(new QLabel(QStringLiteral("Sectors")));
  row->addSpacing(12);
  row->addWidget(passText_, 1);
  searchLayout->addWidget(progressRow_);
  auto* searchButtons = new QHBoxLayout;
  stop_ = new QPushButton(QStringLiteral("Stop Search"));
  stop_->setObjectName(QStringLiteral("stopSearch"));
  openFolder_ = new QPushButton(QStringLiteral("Open Containing Folder"));
  openFolder_->setObjectName(QStringLiteral("openContainingFolder"));
  searchButtons->addWidget(stop_);
  searchButtons->addWidget(openFolder_);
  searchButtons->addStretch();
  searchLayout->addLayout(searchButtons);
  stack_->addWidget(search);
  layout->addWidget(stack_, 1);

  auto* bottom = new QHBoxLayout;
  status_ = new QLabel;
  status_->setObjectName(QStringLiteral("statusLine"));
  status_->setWordWrap(true);
  status_->setFrameShape(QFrame::StyledPanel);
  // Tall enough for four lines of guidance.
  status_->setMinimumHeight(status_->fontMetrics().lineSpacing() * 4);
  status_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  bottom->addWidget(status_, 1);
  back_ = new QPushButton(QStringLiteral("Back"));
  back_->setObjectName(QStringLiteral("back"));
  next_ = new QPushButton(QStringLiteral("Next"));
  next_->setObjectName(QStringLiteral("next"));
  bottom->addWidget(back_, 0, Qt::AlignBottom);
  bottom->addWidget(next_, 0, Qt::AlignBottom);
  layout->addLayout(bottom);

  connect(next_, &QPushButton::clicked, this, &SearchWindow::next);
  connect(back_, &QPushButton::clicked, this, &SearchWindow::back);
  connect(stop_, &QPushButton::clicked, this, &SearchWindow::stopSearch);
  // Uses the destination captured when the search started, not the current edit text, and opens
  // the product-named folder inside it.
  connect(openFolder_, &QPushButton::clicked, this, [this] {
    openWithShell(this,
                  QString::fromStdString((std::filesystem::path(typedDestination_.toStdString()) /
                                          diagnostics::kProductName)
                                             .string()));
  });
  connect(browse_, &QPushButton::clicked, this, [this] {
    const auto folder = QFileDialog::getExistingDirectory(
        this,
        QStringLiteral("Browse the Destination path where the recovered data will be saved : "),
        destination_->text());
    if (!folder.isEmpty()) destination_->setText(folder);
  });
  connect(drivePage_, &DrivePage::loaded, this, &SearchWindow::drivesLoaded);
  // While the drive page searches for partitions, both navigation buttons stay disabled; showPage
  // re-enables them on the next page change.
  connect(drivePage_, &DrivePage::partitionSearchRunning, this, [this](bool running) {
    next_->setEnabled(!running);
    back_->setEnabled(!running);
  });
  connect(&worker_, &Worker::finished, this, [this] {
    // The stop button was disabled once stop was confirmed; it is re-enabled for the next search
    // before the results are handled.
    stop_->setEnabled(true);
    searchDone();
  });

  setStatus(QString::fromUtf8(kDriveGuidance));
  showPage(0);
  resize(940, 600);
  // The 940×600 default shrinks or moves to fit a smaller screen.
  fitToScreen(this);
}

QString SearchWindow::statusText() const {
  return status_->text();
}
void SearchWindow::setStatus(const QString& text) {
  status_->setText(text.trimmed());
}

QString SearchWindow::optionsStatus() const {
  return QStringLiteral("The results of Quendrix ") + modeWord() +
         QStringLiteral(" search are saved in folder: Quendrix (Photo and Video)  >> ") +
         modeWord() + QStringLiteral(" Search, in selected location by user.");
}

void SearchWindow::showPage(int page) {
  page_ = page;
  stack_->setCurrentIndex(page);
  // Next is hidden on page 2. Each page change re-enables both buttons, so no page keeps a
  // disabled state from the last one.
  next_->setVisible(page < 2);
  next_->setEnabled(true);
  back_->setEnabled(true);
  if (page == 2) {
    progress_->show();
    progressRow_->show();
    stop_->show();
    openFolder_->hide();
  }
}

void SearchWindow::next() {
  // The enabled check also blocks Next while the drive page's partition search has disabled it.
  if (worker_.running() || !next_->isEnabled() || drivePage_->searchingPartitions()) return;
  if (page_ == 0) {
    if (leaveDrivePage()) {
      enterOptions();
      setStatus(optionsStatus());
      showPage(1);
      browse_->setFocus();
    }
  } else if (page_ == 1) {
    startSearch();
  }
}

bool SearchWindow::leaveDrivePage() {
  const auto choice = drivePage_->choice();
  if (!choice) {
    showMessage(this, QString::fromUtf8(kSelectDriveMessage));
    return false;
  }
  // The start must parse, but the end need not: an unreadable end reaches refuseRange as 0.
  const auto start = sectorNumber(drivePage_->startText());
  if (!start) {
    showMessage(this, QString::fromUtf8(kStartSectorMessage));
    return false;
  }
  const auto end = sectorNumber(drivePage_->endText());
  if (auto refusal = refuseRange(*start, end.value_or(0))) {
    showMessage(this, QString::fromStdString(*refusal));
    return false;
  }
  // A throwaway opener probes the device so a permission failure can be told apart from an
  // unavailable drive before leaving the page.
  auto opener = platform_.makeOpener();
  if (!opener->open(choice->devicePath)) {
    const bool denied = permissionDenied(opener->lastError());
    showMessage(this, QString::fromUtf8(denied ? kPermissionMessage : kDriveUnavailableMessage));
    return false;
  }
  // The choice and range are stored only after every check passes; fillSummary and startSearch
  // rely on choice_ being set.
  choice_ = choice;
  start_ = *start;
  end_ = *end;
  return true;
}

void SearchWindow::fillSummary(QTreeWidget* summary, const QString& searchType) const {
  summary->clear();
  auto add = [summary](const QString& name, const QString& value) {
    summary->addTopLevelItem(new QTreeWidgetItem({name, value}));
  };
  add(QStringLiteral("1. Search Type : "), searchType);
  QString drive = QString::fromStdString(choice_->driveText);
  // The raw CR-LF pairs put the dynamic-disk note on lines of its own above the drive text.
  if (choice_->dynamicDisk) drive = QStringLiteral("This is a Dynamic disk. \r\n\r\n") + drive;
  // Disks show only start, end and drive; a partition adds its type as row 2, which moves the
  // other rows down by one.
  if (choice_->kind == DriveChoice::Kind::Disk) {
    add(QStringLiteral("2. Start Sector : "), QString::number(start_));
    add(QStringLiteral("3. End Sector : "), QString::number(end_));
    add(QStringLiteral("4. Drive : "), drive);
  } else {
    add(QStringLiteral("2. Partition Type : "), QString::fromStdString(choice_->partitionType));
    add(QStringLiteral("3. Start Sector : "), QString::number(start_));
    add(QStringLiteral("4. End Sector : "), QString::number(end_));
    add(QStringLiteral("5. Drive : "), drive);
  }
}

bool SearchWindow::startSearch() {
  // The range is checked again right before each start, not only when leaving page 0.
  if (auto refusal = refuseRange(start_, end_)) {
    showMessage(this, QString::fromStdString(*refusal));
    return false;
  }
  const QString typed = destination_->text().trimmed();
  if (auto refusal = carving::checkDestination(typed.toStdString())) {
    showMessage(this, QString::fromStdString(*refusal));
    browse_->setFocus();
    return false;
  }
  // The subclass may refuse here; on refusal nothing has changed yet and the options page stays.
  if (!optionsAccepted()) return false;
  typedDestination_ = typed;
  setStatus(QString::fromUtf8(kStopGuidance));
  progress_->setValue(0);
  currentSector_->setText(QString::number(start_));
  totalText_->setText(QString::number(end_));
  passText_->clear();
  // Cleared so a refusal or fatal error from an earlier run is not shown again.
  outcome_ = {};
  showPage(2);
  back_->setEnabled(false);
  stop_->setEnabled(true);
  stop_->setFocus();

  // Device, destination and extent are copied into the task so the worker reads no widgets.
  const std::string device = choice_->devicePath;
  const std::filesystem::path destination = typed.toStdString();
  const auto extent =
      wholeExtents_->isChecked() ? carving::CarvedExtent::Raw : carving::CarvedExtent::Exact;
  worker_.start([this, device, destination, extent](std::stop_token stop) {
    // Each run makes its own opener on the worker thread and keeps it until runSearch returns.
    auto opener = platform_.makeOpener();
    MediaRemovedAsker asker(this);
    carving::CarvingServices services;
    services.opener = opener.get();
    services.progress = &bridge_;
    services.mediaRemoved = &asker;
    services.extent = extent;
    // The callbacks go through bridge_, whose signals bring files and errors to the UI thread.
    services.finished = [this](const carving::FinishedFile& file) { bridge_.fileFinished(file); };
    services.outputError = [this](std::string_view text) { bridge_.outputFailed(text); };
    auto outcome = runSearch(device, destination, services, stop);
    // Arrives before the worker's finished(), which ends the search on the UI thread.
    QMetaObject::invokeMethod(
        this, [this, outcome] { outcome_ = outcome; }, Qt::QueuedConnection);
  });
  return true;
}

void SearchWindow::showProgress(qulonglong done, qulonglong total) {
  // Done counts sectors from start_: with a start of 2048 and 1000 done, it shows 3048. With 500
  // of 2000 done, the bar reads 25.
  currentSector_->setText(QString::number(start_ + done));
  // A total of zero shows 0 instead of dividing by zero.
  progress_->setValue(total == 0 ? 0 : static_cast<int>(done * 100 / total));
}

void SearchWindow::stopSearch() {
  if (!worker_.running()) return;
  // Declining the question leaves the search running. Disabling the button keeps the question from
  // being asked again while the stop takes effect.
  if (!askQuestion(this, QString::fromUtf8(kStopQuestion))) return;
  stop_->setEnabled(false);
  worker_.requestStop();
}

void SearchWindow::searchDone() {
  const auto& outcome = outcome_;
  // A run counts as stopped if the search says so, or if a stop was requested even though it ended
  // normally.
  const bool stopped = outcome.stopped || worker_.stopRequested();
  setStatus(QString::fromUtf8(kResultsGuidance));
  progress_->hide();
  progressRow_->hide();
  stop_->hide();
  totalText_->clear();
  // The folder button appears only if the window is still on the search page.
  if (page_ == 2) openFolder_->show();
  back_->setEnabled(true);
  searchFinished();
  if (outcome.refused) showMessage(this, QString::fromStdString(*outcome.refused));
  if (outcome.fatal) showMessage(this, QString::fromStdString(*outcome.fatal));
  emit searchEnded(stopped);
  // The modal completion dialog waits to be dismissed before this handler returns.
  CompletionDialog(mode_, stopped, this).exec();
}

void SearchWindow::back() {
  // Back does nothing during a search or a partition search, just as Next does.
  if (worker_.running() || drivePage_->searchingPartitions()) return;
  if (page_ == 2) {
    clearResults();
    setStatus(optionsStatus());
    showPage(1);
  } else if (page_ == 1) {
    leaveOptions();
    // Going back to the drive page also empties the destination, so it must be entered again.
    destination_->clear();
    setStatus(QString::fromUtf8(kDriveGuidance));
    showPage(0);
  } else {
    // Back on the drive page hides the window, matching a close.
    hide();
    emit closed();
  }
}

void SearchWindow::closeEvent(QCloseEvent* event) {
  if (worker_.running() || drivePage_->searchingPartitions()) {
    // A close during a search is refused and becomes the stop question. The window stays open even
    // when the stop is confirmed, so it can be closed once the search ends.
    event->ignore();
    stopSearch();
    return;
  }
  event->accept();
  emit closed();
}

}  // namespace quendrix::gui
