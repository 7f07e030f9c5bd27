#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <QWidget>

#include "carving/search_outcome.hpp"
#include "carving_bridge.hpp"
#include "drive_page.hpp"
#include "platform_wiring.hpp"
#include "search_mode.hpp"
#include "worker.hpp"

class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QTreeWidget;
class QVBoxLayout;

namespace quendrix::diagnostics {
class ErrorReporter;
}

namespace quendrix::gui {

// What every carving search window shares: the three pages (drive, options, search) with Back
// and Next, the status line, the destination, the progress controls, Stop Search and Open
// Containing Folder, and one worker that runs the core's search. The Photo window and the Video
// and Signature window add their own options and results.
class SearchWindow : public QWidget {
  Q_OBJECT
 public:
  SearchWindow(const PlatformWiring& platform, SearchMode mode,
               diagnostics::ErrorReporter* reporter, QWidget* parent = nullptr);
  ~SearchWindow() override;

  int page() const { return page_; }
  DrivePage* drivePage() const { return drivePage_; }
  bool searching() const { return worker_.running(); }
  QString statusText() const;
  // The range taken on leaving page 0.
  std::uint64_t startSector() const { return start_; }
  std::uint64_t endSector() const { return end_; }
  // The outcome of the last search that ended.
  const carving::SearchOutcome& lastOutcome() const { return outcome_; }

  void next();
  void back();

 signals:
  // Back on page 0: the window is done and the main window comes back.
  void closed();
  // A search ended; stopped tells whether the user stopped it.
  void searchEnded(bool stopped);
  void drivesLoaded(bool holdsDrives);

 protected:
  void closeEvent(QCloseEvent* event) override;

  // The word of the mode in the texts: "Photo", "Video" or "Signature".
  virtual QString modeWord() const = 0;
  // Page 1 above the destination controls; page 2 above the progress controls.
  virtual void buildOptions(QVBoxLayout* layout) = 0;
  virtual QWidget* buildResults() = 0;
  // The range refusal of page 0, and of page 1 and the worker.
  virtual std::optional<std::string> refuseRange(std::uint64_t start, std::uint64_t end) const = 0;
  // Called entering page 1 (the options are filled) and leaving it for page 0.
  virtual void enterOptions() {}
  virtual void leaveOptions() {}
  // The last checks on page 1; false stays on the page (the message has been shown).
  virtual bool optionsAccepted() { return true; }
  // Runs the search on the worker's thread. It must not touch a widget.
  virtual carving::SearchOutcome runSearch(const std::string& devicePath,
                                           const std::filesystem::path& destination,
                                           carving::CarvingServices services,
                                           std::stop_token stop) = 0;
  // Empties the results of page 2 (Back from page 2).
  virtual void clearResults() = 0;
  virtual void searchFinished() {}

  void fillSummary(QTreeWidget* summary, const QString& searchType) const;
  QString typedDestination() const { return typedDestination_; }
  CarvingBridge& bridge() { return bridge_; }
  const PlatformWiring& platform() const { return platform_; }
  diagnostics::ErrorReporter* reporter() const { return reporter_; }
  void setStatus(const QString& text);
  // Lays the window out; the subclass calls it from its constructor.
  void build();
  QString optionsStatus() const;

 private:
  void showPage(int page);
  bool leaveDrivePage();
  bool startSearch();
  void stopSearch();
  void searchDone();
  void showProgress(qulonglong done, qulonglong total);

  const PlatformWiring& platform_;
  QCheckBox* wholeExtents_ = nullptr;
  SearchMode mode_;
  diagnostics::ErrorReporter* reporter_;
  CarvingBridge bridge_;
  Worker worker_;
  int page_ = 0;
  std::uint64_t start_ = 0;
  std::uint64_t end_ = 0;
  std::optional<DriveChoice> choice_;
  QString typedDestination_;
  carving::SearchOutcome outcome_;

  DrivePage* drivePage_ = nullptr;
  QStackedWidget* stack_ = nullptr;
  QLabel* status_ = nullptr;
  QPushButton* back_ = nullptr;
  QPushButton* next_ = nullptr;
  QLineEdit* destination_ = nullptr;
  QPushButton* browse_ = nullptr;
  QProgressBar* progress_ = nullptr;
  QLabel* currentSector_ = nullptr;
  QLabel* totalText_ = nullptr;
  QLabel* passText_ = nullptr;
  QWidget* progressRow_ = nullptr;
  QPushButton* stop_ = nullptr;
  QPushButton* openFolder_ = nullptr;
};

}  // namespace quendrix::gui
