#pragma once

#include <memory>

#include <QPointer>
#include <QSocketNotifier>
#include <QWidget>

#include "app_context.hpp"
#include "error_report_dialog.hpp"
#include "search_mode.hpp"
#include "search_window.hpp"
#include "worker.hpp"

class QPushButton;

namespace quendrix::gui {

class NoDeviceDialog;
class WaitBox;

// The main window: the Photo and Video searches (button, picture, title and description each),
// help, error log, disk utility and About; the wait box while a search window lists its drives;
// the exit question. Device arrivals come from the platform's monitor on a worker thread.
class MainWindow : public QWidget {
  Q_OBJECT
 public:
  explicit MainWindow(AppContext& context, QWidget* parent = nullptr);
  ~MainWindow() override;

  // Chooses a search: the wait box shows while the search window lists its drives. A choice
  // while a search window is loading only sets the mode.
  void chooseMode(SearchMode mode);
  SearchMode mode() const { return mode_; }
  bool loading() const { return loading_; }
  int searchWindowsCreated() const { return windowsCreated_; }
  SearchWindow* searchWindow() const { return search_; }
  WaitBox* waitBox() const { return waitBox_; }
  NoDeviceDialog* noDeviceDialog() const { return noDevice_; }
  diagnostics::ErrorReporter& reporter() { return reporter_; }

  void openErrorLog();
  void openDiskManagement();
  // Starts listening for device arrivals (the running program does; tests need not).
  void watchDevices();

 signals:
  void searchWindowShown(SearchWindow* window);

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  QWidget* modeFrame(SearchMode mode, const QString& title, const QString& description,
                     const QString& button);
  void drivesLoaded(bool holdsDrives);
  void searchClosed();
  void deviceArrived();

  AppContext& context_;
  WindowErrorReporter reporter_;
  SearchMode mode_ = SearchMode::None;
  bool loading_ = false;
  int windowsCreated_ = 0;
  QPointer<SearchWindow> search_;
  WaitBox* waitBox_ = nullptr;
  NoDeviceDialog* noDevice_ = nullptr;
  // Device events: the monitor's descriptor watched by the event loop, or, for a monitor without
  // one, its blocking run() on a worker.
  std::shared_ptr<storage::DeviceMonitor> deviceMonitor_;
  std::unique_ptr<QSocketNotifier> deviceNotifier_;
  Worker monitor_;
};

}  // namespace quendrix::gui
