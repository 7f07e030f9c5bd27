#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include <QHash>
#include <QIcon>

#include "carving/extension_list.hpp"
#include "search_window.hpp"

class QLabel;
class QListWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace quendrix::gui {

// The Video and Signature Search window: the user ticks the file types of the mode's two
// signature files; the recovered files are listed by name with their type's icon, and a summary
// counts them per type.
class VideoWindow : public SearchWindow {
  Q_OBJECT
 public:
  static constexpr int kMaxItems = 2000;
  VideoWindow(const PlatformWiring& platform, std::filesystem::path signatureFolder,
              std::string modeName, diagnostics::ErrorReporter* reporter,
              QWidget* parent = nullptr);

  QTreeWidget* typeList() const { return types_; }
  QTreeWidget* counts() const { return counts_; }
  QListWidget* files() const { return files_; }
  void checkAll(bool ticked);
  // How many files the list holds before it is emptied; kMaxItems unless a test lowers it.
  void setClearThreshold(int items) { clearThreshold_ = items; }

 protected:
  QString modeWord() const override { return QString::fromStdString(modeName_); }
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
  void listFile(const QString& extension, const QString& name, const QString& path);
  QIcon iconFor(const QString& name);

  std::filesystem::path folder_;
  std::string modeName_;
  std::vector<carving::ExtensionItem> items_;
  QTreeWidget* types_ = nullptr;
  QTreeWidget* summary_ = nullptr;
  QTreeWidget* counts_ = nullptr;
  QListWidget* files_ = nullptr;
  QHash<QString, QTreeWidgetItem*> countRows_;
  QHash<QString, QIcon> icons_;
  int clearThreshold_ = kMaxItems;
};

}  // namespace quendrix::gui
