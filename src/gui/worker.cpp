/*
 * Runs one job at a time on a new QThread: start connects the thread's start to WorkerJob::run,
 * done to quit, and finished to deleting the job object and the thread before finished is emitted.
 */
#include "worker.hpp"

#include <QThread>

namespace quendrix::gui {

void WorkerJob::run() {
  job_(stop_);
  emit done();
}

Worker::Worker(QObject* parent) : QObject(parent) {}

Worker::~Worker() {
  if (thread_ == nullptr) return;
  stop_.request_stop();
  thread_->quit();
  thread_->wait();
  delete thread_;
}

bool Worker::start(WorkerJob::Job job) {
  if (thread_ != nullptr) return false;
  // A fresh source for each start, so a stop requested for an earlier job does not stop the new
  // one.
  stop_ = std::stop_source();
  thread_ = new QThread;
  auto* object = new WorkerJob(std::move(job), stop_.get_token());
  object->moveToThread(thread_);
  connect(thread_, &QThread::started, object, &WorkerJob::run);
  connect(object, &WorkerJob::done, thread_, &QThread::quit);
  connect(thread_, &QThread::finished, object, &QObject::deleteLater);
  connect(thread_, &QThread::finished, this, [this] {
    if (thread_ == nullptr) return;
    thread_->deleteLater();
    thread_ = nullptr;
    emit finished();
  });
  thread_->start();
  return true;
}

void Worker::requestStop() {
  stop_.request_stop();
}

}  // namespace quendrix::gui
