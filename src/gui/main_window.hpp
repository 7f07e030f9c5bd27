#pragma once

#include <memory>
#include <string>

#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>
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
  // Starts listening for device arrivals and removals (the running program does; tests need
  // not).
  void watchDevices();
  // A device came or went. With the no-device window showing, an arrival retries; otherwise a
  // search window on its drive page reloads its drive tree after the reload wait, and shows the
  // no-device window when no drive is left.
  void deviceChanged(bool arrival);
  // The wait between a device event and the reload: 3000 ms unless a test shortens it.
  void setReloadDelay(int milliseconds);
  // The command line after the program's name: a recovery log opened from the file manager.
  // Opening logs comes with the Basic and Deep Search windows, which this program does not have
  // yet: a message says so and names the log. An empty command line does nothing.
  void handleCommandLine(const std::string& commandLine);

 signals:
  void searchWindowShown(SearchWindow* window);

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  QWidget* modeFrame(SearchMode mode, const QString& title, const QString& description,
                     const QString& button);
  void drivesLoaded(bool holdsDrives);
  void askForDevice();
  void searchClosed();
  void reloadForDevice();

  AppContext& context_;
  WindowErrorReporter reporter_;
  SearchMode mode_ = SearchMode::None;
  bool loading_ = false;
  int windowsCreated_ = 0;
  QPointer<SearchWindow> search_;
  WaitBox* waitBox_ = nullptr;
  NoDeviceDialog* noDevice_ = nullptr;
  QTimer deviceReload_;
  bool reloadingForDevice_ = false;
  // Device events: the monitor's descriptor watched by the event loop, or, for a monitor without
  // one, its blocking run() on a worker.
  std::shared_ptr<storage::DeviceMonitor> deviceMonitor_;
  std::unique_ptr<QSocketNotifier> deviceNotifier_;
  Worker monitor_;
};

}  // namespace quendrix::gui
