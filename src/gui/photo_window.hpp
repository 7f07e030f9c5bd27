/*
 * Declares the photo version of the search wizard. It overrides SearchWindow's hooks for the mode
 * word, the option and result widgets, the range rule, the run and the clearing of results. It
 * keeps the signatures it searches with, the thorough choice copied when options are accepted, and
 * the widgets those hooks create.
 */
#pragma once

#include "carving/signature_list.hpp"
#include "search_window.hpp"

class QCheckBox;
class QLabel;
class QTreeWidget;

namespace quendrix::gui {

class ThumbnailList;

// The Photo Search window: drive, options (thorough pass, destination), and the search with
// its thumbnails.
class PhotoWindow : public SearchWindow {
  Q_OBJECT
 public:
  PhotoWindow(const PlatformWiring& platform, carving::PhotoSignatures signatures,
              diagnostics::ErrorReporter* reporter, QWidget* parent = nullptr);

  ThumbnailList* thumbnails() const { return thumbnails_; }
  QCheckBox* thoroughBox() const { return thorough_; }

 protected:
  QString modeWord() const override { return QStringLiteral("Photo"); }
  void buildOptions(QVBoxLayout* layout) override;
  QWidget* buildResults() override;
  std::optional<std::string> refuseRange(std::uint64_t start, std::uint64_t end) const override;
  void enterOptions() override;
  void leaveOptions() override;
  bool optionsAccepted() override;
  carving::SearchOutcome runSearch(const std::string& devicePath,
                                   const std::filesystem::path& destination,
                                   carving::CarvingServices services,
                                   std::stop_token stop) override;
  void clearResults() override;

 private:
  // Moved in at construction and used for every photo search this window runs.
  carving::PhotoSignatures signatures_;
  // Written on the UI thread in optionsAccepted before the worker starts, and read by runSearch on
  // the worker.
  bool thoroughChosen_ = true;
  QTreeWidget* summary_ = nullptr;
  QCheckBox* thorough_ = nullptr;
  ThumbnailList* thumbnails_ = nullptr;
  // Set in buildResults; holds the note shown under the thumbnails.
  QLabel* clearedNote_ = nullptr;
};

}  // namespace quendrix::gui
