/*
 * Builds the Video and Signature window's option and result pages on top of SearchWindow. Entering
 * page 1 loads the mode's extension items into a tickable list. Accepting the options copies the
 * ticks back into items_ and makes one count row per ticked type. runSearch then passes items_ to
 * the core search on the worker's thread. Each finished file reported by the bridge goes through
 * listFile, which counts it under its type and shows it with an icon.
 */
#include "video_window.hpp"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMimeDatabase>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "carving/file_type_search.hpp"
#include "carving/search_checks.hpp"
#include "messages.hpp"
#include "shell_open.hpp"
#include "thumbnail_geometry.hpp"

namespace quendrix::gui {

namespace {
// Shown under the results list and again in the notice that appears whenever listFile empties that
// list.
constexpr const char* kClearNote =
    "To maintain the speed of recovery, recovered file window is cleared after every 2000 files.";
}

// Any mode name other than "Signature" runs in Video mode; build() runs only after folder_ and
// modeName_ are set, because buildOptions puts the mode name into its hint.
VideoWindow::VideoWindow(const PlatformWiring& platform, std::filesystem::path signatureFolder,
                         std::string modeName, diagnostics::ErrorReporter* reporter,
                         QWidget* parent)
    : SearchWindow(platform, modeName == "Signature" ? SearchMode::Signature : SearchMode::Video,
                   reporter, parent),
      folder_(std::move(signatureFolder)),
      modeName_(std::move(modeName)) {
  setObjectName(QStringLiteral("videoWindow"));
  setWindowTitle(QString::fromStdString(modeName_) + QStringLiteral(" Search"));
  build();
  // Every finished file is listed; the integer the bridge sends is ignored here.
  connect(&bridge(), &CarvingBridge::finishedFile, this,
          [this](const QString& extension, const QString& name, const QString& path, int) {
            listFile(extension, name, path);
          });
}

void VideoWindow::buildOptions(QVBoxLayout* layout) {
  auto* lists = new QHBoxLayout;
  auto* typesColumn = new QVBoxLayout;
  types_ = new QTreeWidget;
  types_->setObjectName(QStringLiteral("typeList"));
  types_->setHeaderLabels({QStringLiteral("Extension"), QStringLiteral("Description")});
  types_->setRootIsDecorated(false);
  types_->header()->resizeSection(0, 110);
  typesColumn->addWidget(types_, 1);
  auto* ticks = new QHBoxLayout;
  auto* all = new QPushButton(QStringLiteral("Check All"));
  all->setObjectName(QStringLiteral("checkAll"));
  auto* none = new QPushButton(QStringLiteral("Uncheck All"));
  none->setObjectName(QStringLiteral("uncheckAll"));
  ticks->addWidget(all);
  ticks->addWidget(none);
  ticks->addStretch();
  typesColumn->addLayout(ticks);
  lists->addLayout(typesColumn, 1);
  summary_ = new QTreeWidget;
  summary_->setObjectName(QStringLiteral("summary"));
  summary_->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Value")});
  summary_->setRootIsDecorated(false);
  summary_->header()->resizeSection(0, 180);
  auto* right = new QVBoxLayout;
  // The summary is capped at nine text lines so that the hint below it gets the rest of the
  // column.
  summary_->setMaximumHeight(summary_->fontMetrics().lineSpacing() * 9);
  right->addWidget(summary_);
  auto* hint = new QLabel(
      QStringLiteral(
          "Tick the file types to look for. Every ticked type is searched first with the General "
          "signatures of the %1 search, then with its Thorough Scanning Algorithm signatures.\n\n"
          "The recovered files are written into one folder per file type.")
          .arg(QString::fromStdString(modeName_)));
  hint->setWordWrap(true);
  hint->setAlignment(Qt::AlignTop | Qt::AlignLeft);
  right->addWidget(hint, 1);
  lists->addLayout(right, 1);
  layout->addLayout(lists, 1);
  connect(all, &QPushButton::clicked, this, [this] { checkAll(true); });
  connect(none, &QPushButton::clicked, this, [this] { checkAll(false); });
}

QWidget* VideoWindow::buildResults() {
  auto* box = new QWidget;
  auto* layout = new QVBoxLayout(box);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* lists = new QHBoxLayout;
  counts_ = new QTreeWidget;
  counts_->setObjectName(QStringLiteral("counts"));
  counts_->setHeaderLabels({QStringLiteral("File Types"), QStringLiteral("No. of files found")});
  counts_->setRootIsDecorated(false);
  counts_->header()->resizeSection(0, 90);
  counts_->setMaximumWidth(260);
  lists->addWidget(counts_);
  files_ = new QListWidget;
  files_->setObjectName(QStringLiteral("recoveredFiles"));
  files_->setViewMode(QListView::IconMode);
  files_->setIconSize(QSize(48, 48));
  files_->setGridSize(QSize(170, 84));
  files_->setMovement(QListView::Static);
  files_->setResizeMode(QListView::Adjust);
  files_->setSelectionMode(QAbstractItemView::SingleSelection);
  lists->addWidget(files_, 1);
  layout->addLayout(lists, 1);
  auto* note = new QLabel(QString::fromUtf8(kClearNote));
  note->setWordWrap(true);
  layout->addWidget(note);
  // listFile stores the path in UserRole; an item with an empty name is not opened.
  connect(files_, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
    if (item->text().isEmpty()) return;
    openWithShell(this, item->data(Qt::UserRole).toString());
  });
  return box;
}

std::optional<std::string> VideoWindow::refuseRange(std::uint64_t start, std::uint64_t end) const {
  return carving::checkFileTypeRange(start, end);
}

void VideoWindow::checkAll(bool ticked) {
  // The rows are all top-level, one per extension item, in the order of items_.
  for (int i = 0; i < types_->topLevelItemCount(); ++i) {
    types_->topLevelItem(i)->setCheckState(0, ticked ? Qt::Checked : Qt::Unchecked);
  }
}

void VideoWindow::enterOptions() {
  // The list is reloaded from the signature folder on every entry to page 1; after a load failure
  // the message is shown and any items already read are still listed.
  items_.clear();
  types_->clear();
  if (auto failure = carving::loadModeExtensions(folder_, modeName_, items_)) {
    showMessage(this, QString::fromStdString(*failure));
  }
  for (const auto& item : items_) {
    auto* row = new QTreeWidgetItem(
        {QString::fromStdString(item.text), QString::fromStdString(item.description)});
    row->setCheckState(0, item.ticked ? Qt::Checked : Qt::Unchecked);
    types_->addTopLevelItem(row);
  }
  // The summary is titled with the window title, for example "Video Search".
  fillSummary(summary_, windowTitle());
  types_->setFocus();
}

void VideoWindow::leaveOptions() {
  types_->clear();
  summary_->clear();
  items_.clear();
}

bool VideoWindow::optionsAccepted() {
  bool any = false;
  // Rows and items_ are paired by index, bounded by both counts, so the tick state is copied back
  // into items_ for runSearch.
  for (int i = 0; i < types_->topLevelItemCount() && i < static_cast<int>(items_.size()); ++i) {
    items_[i].ticked = types_->topLevelItem(i)->checkState(0) == Qt::Checked;
    any = any || items_[i].ticked;
  }
  if (!any) {
    showMessage(this, QString::fromUtf8(carving::kNoExtensionMessage));
    return false;
  }
  // Results of an earlier run are cleared. Then each ticked type gets a count row starting at 0,
  // keyed by the upper-cased extension, so "mp4" becomes "MP4".
  clearResults();
  for (const auto& item : items_) {
    if (!item.ticked) continue;
    const auto text = QString::fromStdString(item.text).toUpper();
    auto* row = new QTreeWidgetItem({text, QStringLiteral("0")});
    counts_->addTopLevelItem(row);
    countRows_.insert(text, row);
  }
  return true;
}

carving::SearchOutcome VideoWindow::runSearch(const std::string& devicePath,
                                              const std::filesystem::path& destination,
                                              carving::CarvingServices services,
                                              std::stop_token stop) {
  // This runs on the worker's thread and reads only members set before the search starts: folder_,
  // modeName_, items_ and the sector range.
  carving::FileTypeSearch search(folder_, std::move(services), *reporter());
  carving::FileTypeSearchRequest request;
  request.modeName = modeName_;
  request.devicePath = devicePath;
  request.startSector = startSector();
  request.endSector = endSector();
  request.destination = destination;
  request.items = items_;
  return search.run(request, stop);
}

QIcon VideoWindow::iconFor(const QString& name) {
  // Icons are cached by the lower-cased text after the last dot, and a name without a dot uses the
  // whole name. The MIME type's theme icon is tried first, then its generic icon, then the style's
  // file icon.
  const auto suffix = name.section(QLatin1Char('.'), -1).toLower();
  if (auto it = icons_.find(suffix); it != icons_.end()) return *it;
  const auto mime = QMimeDatabase().mimeTypeForFile(name, QMimeDatabase::MatchExtension);
  QIcon icon = QIcon::fromTheme(mime.iconName(), QIcon::fromTheme(mime.genericIconName()));
  if (icon.isNull()) icon = QApplication::style()->standardIcon(QStyle::SP_FileIcon);
  icons_.insert(suffix, icon);
  return icon;
}

void VideoWindow::listFile(const QString& extension, const QString& name, const QString& path) {
  // The threshold empties only the file list, so the per-type counts keep growing. The frameless
  // notice closes after one second and deletes itself when it closes.
  if (files_->count() >= clearThreshold_) {
    files_->clear();
    auto* notice = new QLabel(
        QStringLiteral("Clearing recovered file window...\n") + QString::fromUtf8(kClearNote), this,
        Qt::Tool | Qt::FramelessWindowHint);
    notice->setAttribute(Qt::WA_DeleteOnClose);
    notice->setMargin(16);
    notice->setFrameShape(QFrame::Box);
    notice->show();
    QTimer::singleShot(1000, notice, &QWidget::close);
  }
  // An extension with no count row, meaning it was not ticked, is still listed but is not counted.
  if (auto* row = countRows_.value(extension.toUpper(), nullptr)) {
    row->setText(1, QString::number(row->text(1).toULongLong() + 1));
  }
  auto* item = new QListWidgetItem(iconFor(name), name);
  item->setData(Qt::UserRole, path);
  item->setToolTip(path);
  files_->addItem(item);
  // The view follows the first item and every tenth after it: counts 1, 11 and 21 give (count - 1)
  // % 10 == 0.
  if ((files_->count() - 1) % 10 == 0) files_->scrollToItem(item);
}

// countRows_ is emptied together with counts_, because clearing the tree deletes the rows it
// points to.
void VideoWindow::clearResults() {
  counts_->clear();
  countRows_.clear();
  files_->clear();
}

}  // namespace quendrix::gui
