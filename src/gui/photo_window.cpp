/*
 * Fills the hooks of the shared search wizard for photos. The options page shows a summary of the
 * chosen drive and range, an explanation and a thorough-pass box. The results page shows
 * thumbnails, and each file the carving bridge reports finished is added to it. The thorough
 * choice is copied when options are accepted and then passed into PhotoSearch on the worker
 * thread. The thumbnail list is cleared at each new search and when results are cleared, and when
 * it clears itself at its limit a short floating notice appears.
 */
#include "photo_window.hpp"

#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "carving/photo_search.hpp"
#include "carving/search_checks.hpp"
#include "thumbnail_list.hpp"

namespace quendrix::gui {

namespace {

// The number in this text is wording only; the clearing itself is done by ThumbnailList, which
// signals clearedAtLimit.
constexpr const char* kClearNote =
    "To maintain the speed of recovery, thumbnails preview window is cleared after every 2000 "
    "thumbnails.";

// The leading newline is removed by trimmed() where the label is made.
constexpr const char* kExplanation =
    "\nQVX Primary scanning Algorithm emphasizes on recovery of file types that are created by "
    "world\u2019s most of the Digital Camera, Mobile Phones, digital gadgets and Editing or "
    "Organizing tools.\n\nQVX Thorough Scanning Algorithm Search Empowers the recovery procedure "
    "to find additional and exceptional files structures that are not recoverable in General "
    "Recovery Procedure (most likely due to exceptional internal structure of such files). "
    "However, enabling the Thorough Scanning Algorithm Search doubles the time taken by Primary "
    "Recovery procedure.";

}  // namespace

PhotoWindow::PhotoWindow(const PlatformWiring& platform, carving::PhotoSignatures signatures,
                         diagnostics::ErrorReporter* reporter, QWidget* parent)
    : SearchWindow(platform, SearchMode::Photo, reporter, parent),
      signatures_(std::move(signatures)) {
  setObjectName(QStringLiteral("photoWindow"));
  setWindowTitle(QStringLiteral("Photo Search"));
  // build() calls the virtual hooks buildOptions and buildResults, so it runs in this constructor,
  // where the overrides are in effect, rather than in the base one.
  build();
  // Connected after build(), so thumbnails_ exists; only the file's name and path are used, and
  // the other two arguments are ignored.
  connect(&bridge(), &CarvingBridge::finishedFile, this,
          [this](const QString&, const QString& name, const QString& path, int) {
            thumbnails_->addThumbnail(name, path);
          });
}

void PhotoWindow::buildOptions(QVBoxLayout* layout) {
  summary_ = new QTreeWidget;
  summary_->setObjectName(QStringLiteral("summary"));
  summary_->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Value")});
  summary_->setRootIsDecorated(false);
  summary_->header()->resizeSection(0, 300);
  layout->addWidget(summary_, 1);
  auto* explanation = new QLabel(QString::fromUtf8(kExplanation).trimmed());
  explanation->setWordWrap(true);
  layout->addWidget(explanation);
  thorough_ = new QCheckBox(QStringLiteral("Also perform Thorough Scanning Algorithm Search"));
  thorough_->setObjectName(QStringLiteral("thorough"));
  // Checked by default, matching the initial value of thoroughChosen_.
  thorough_->setChecked(true);
  layout->addWidget(thorough_);
}

QWidget* PhotoWindow::buildResults() {
  auto* box = new QWidget;
  auto* layout = new QVBoxLayout(box);
  layout->setContentsMargins(0, 0, 0, 0);
  thumbnails_ = new ThumbnailList;
  layout->addWidget(thumbnails_, 1);
  clearedNote_ = new QLabel(QString::fromUtf8(kClearNote));
  clearedNote_->setObjectName(QStringLiteral("clearNote"));
  clearedNote_->setWordWrap(true);
  layout->addWidget(clearedNote_);
  // The notice is a frameless tool window over this window that lets clicks pass through and
  // deletes itself on close. Because the timer's context is the notice, the close after one second
  // is dropped if the notice is already gone.
  connect(thumbnails_, &ThumbnailList::clearedAtLimit, this, [this] {
    auto* notice = new QLabel(
        QStringLiteral("Clearing current preview window...\n") + QString::fromUtf8(kClearNote),
        this, Qt::Tool | Qt::FramelessWindowHint);
    notice->setAttribute(Qt::WA_DeleteOnClose);
    notice->setAttribute(Qt::WA_TransparentForMouseEvents);
    notice->setMargin(16);
    notice->setFrameShape(QFrame::Box);
    notice->show();
    QTimer::singleShot(1000, notice, &QWidget::close);
  });
  return box;
}

// An empty result accepts the range; a string is the refusal that SearchWindow shows to the user.
std::optional<std::string> PhotoWindow::refuseRange(std::uint64_t start, std::uint64_t end) const {
  return carving::checkPhotoRange(start, end);
}

void PhotoWindow::enterOptions() {
  // The summary is rebuilt on each entry to the options page and cleared on leaving it, so it
  // always reflects the latest drive choice.
  fillSummary(summary_, QStringLiteral("Photo Search"));
}
void PhotoWindow::leaveOptions() {
  summary_->clear();
}

bool PhotoWindow::optionsAccepted() {
  // The box is read once here, so the worker thread never touches the widget. Earlier thumbnails
  // are dropped, and returning true means photo options never block a start.
  thoroughChosen_ = thorough_->isChecked();
  thumbnails_->clearThumbnails();
  return true;
}

carving::SearchOutcome PhotoWindow::runSearch(const std::string& devicePath,
                                              const std::filesystem::path& destination,
                                              carving::CarvingServices services,
                                              std::stop_token stop) {
  // Runs on the worker thread; *reporter() requires that this window was given a non-null
  // reporter.
  carving::PhotoSearch search(signatures_, std::move(services), *reporter());
  carving::PhotoSearchRequest request;
  request.devicePath = devicePath;
  request.startSector = startSector();
  request.endSector = endSector();
  request.destination = destination;
  request.thorough = thoroughChosen_;
  return search.run(request, stop);
}

void PhotoWindow::clearResults() {
  thumbnails_->clearThumbnails();
}

}  // namespace quendrix::gui
