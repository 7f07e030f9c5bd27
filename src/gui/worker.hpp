#pragma once

#include <functional>
#include <stop_token>

#include <QObject>

class QThread;

namespace quendrix::gui {

// The job object that runs on the worker's thread. It never touches a widget: what it has to
// say crosses to the UI thread through queued signals of the objects it was given.
class WorkerJob : public QObject {
  Q_OBJECT
 public:
  using Job = std::function<void(std::stop_token)>;
  WorkerJob(Job job, std::stop_token stop) : job_(std::move(job)), stop_(std::move(stop)) {}

 public slots:
  void run();

 signals:
  void done();

 private:
  Job job_;
  std::stop_token stop_;
};

// One long operation at a time on its own QThread: a core engine taking a std::stop_token.
// finished() is emitted on the owner's thread once the thread has ended.
class Worker : public QObject {
  Q_OBJECT
 public:
  explicit Worker(QObject* parent = nullptr);
  // Asks the job to stop and waits for its thread.
  ~Worker() override;

  // Starts the job unless one runs; returns whether it started.
  bool start(WorkerJob::Job job);
  bool running() const { return thread_ != nullptr; }
  void requestStop();
  bool stopRequested() const { return stop_.stop_requested(); }

 signals:
  void finished();

 private:
  QThread* thread_ = nullptr;
  std::stop_source stop_;
};

}  // namespace quendrix::gui
