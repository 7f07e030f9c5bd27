/*
 * Tests NetlinkDeviceMonitor: start() opens a uevent socket, run() blocks delivering arrival and
 * removal callbacks until its stop token is set, and readyDescriptor() with dispatchPending() let
 * an outside event loop take events instead. The tests skip when no socket can be opened, and
 * those with loop devices also need root. RunningMonitor runs run() on a separate thread and makes
 * sure it is stopped and joined before the test returns.
 */
#include "netlink_device_monitor.hpp"

#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <thread>

#include "support/loop_device.hpp"
#include "support/require_fixture.hpp"
#include "support/test_paths.hpp"

namespace quendrix::platform {
namespace {

using namespace std::chrono_literals;

// Runs the monitor on its own thread; the stop source ends it at the latest when the test ends.
struct RunningMonitor {
  // The callbacks are copied into the task; the monitor is held by reference and must outlive this
  // object.
  explicit RunningMonitor(NetlinkDeviceMonitor& monitor, storage::DeviceCallbacks callbacks = {})
      : done(std::async(std::launch::async, [&monitor, callbacks, token = stop.get_token()] {
          monitor.run(callbacks, token);
        })) {}
  // The stop request must come first: without it, wait() would block for as long as run() keeps
  // waiting for events.
  ~RunningMonitor() {
    stop.request_stop();
    done.wait();
  }
  // True only if run() has returned within the limit; it can be asked again after a false answer.
  bool endsWithin(std::chrono::milliseconds limit) {
    return done.wait_for(limit) == std::future_status::ready;
  }
  std::stop_source stop;
  std::future<void> done;
};

TEST(NetlinkDeviceMonitorTest, RunWaitsForEventsUntilTheStopIsRequested) {
  NetlinkDeviceMonitor monitor;
  if (const std::string failure = monitor.start(); !failure.empty()) {
    GTEST_SKIP() << "no uevent socket here: " << failure;
  }
  // Calling start() again while the socket is open reports no failure.
  EXPECT_EQ(monitor.start(), "");  // a second start keeps the socket
  RunningMonitor running(monitor);
  // Not ending within 100 ms shows run() is blocked waiting, not returning early.
  EXPECT_FALSE(running.endsWithin(100ms));  // waits for the next event
  running.stop.request_stop();
  EXPECT_TRUE(running.endsWithin(10s));
}

TEST(NetlinkDeviceMonitorTest, RunWithoutStartReturnsAtOnce) {
  NetlinkDeviceMonitor monitor;
  RunningMonitor running(monitor);
  EXPECT_TRUE(running.endsWithin(10s));
  // run() returned by itself: the destructor's request_stop() has not run yet, so the token was
  // never set.
  EXPECT_FALSE(running.stop.stop_requested());
}

// A loop device attached while the monitor runs arrives, and goes when it is detached.
TEST(NetlinkDeviceMonitorTest, AnAttachedLoopDeviceArrivesAndGoes) {
  const auto image = test::fixtureDir() / "volumes" / "fat16.img";
  QUENDRIX_REQUIRE_FIXTURE(image);
  if (::geteuid() != 0) GTEST_SKIP() << "attaching a loop device needs root";
  NetlinkDeviceMonitor monitor;
  if (const std::string failure = monitor.start(); !failure.empty()) {
    GTEST_SKIP() << "no uevent socket here: " << failure;
  }
  // The callbacks run on the monitor's thread, so this mutex guards both lists against the reads
  // in seen().
  std::mutex mutex;
  std::vector<std::string> arrived, removed;
  RunningMonitor running(monitor, {[&](const storage::DeviceEvent& e) {
                                     std::lock_guard lock(mutex);
                                     arrived.push_back(e.devicePath);
                                   },
                                   [&](const storage::DeviceEvent& e) {
                                     std::lock_guard lock(mutex);
                                     removed.push_back(e.devicePath);
                                   }});
  // Checks every 10 ms for up to 10 s; the lock is held only during the search, so callbacks can
  // add while it sleeps.
  const auto seen = [&](const std::vector<std::string>& events, const std::string& path) {
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < deadline) {
      {
        std::lock_guard lock(mutex);
        if (std::find(events.begin(), events.end(), path) != events.end()) return true;
      }
      std::this_thread::sleep_for(10ms);
    }
    return false;
  };
  std::string path;
  {
    // Leaving this scope ends the LoopDevice, after which a removal for the same path is expected.
    test::LoopDevice loop(image.string());
    if (loop.path().empty()) GTEST_SKIP() << "losetup cannot attach a loop device here";
    path = loop.path();
    EXPECT_TRUE(seen(arrived, path)) << path << " did not arrive";
  }
  EXPECT_TRUE(seen(removed, path)) << path << " did not go";
}

// An event loop watches the descriptor and takes what waits, without a thread of its own: a
// loop device arrives and goes through readyDescriptor() and dispatchPending() alone.
TEST(NetlinkDeviceMonitorTest, ReadyDescriptorAndDispatchPendingDeliverWithoutRun) {
  NetlinkDeviceMonitor monitor;
  // Before start() there is no descriptor, and dispatchPending() must return without doing
  // anything.
  EXPECT_EQ(monitor.readyDescriptor(), -1);  // nothing to watch before start()
  monitor.dispatchPending({});               // and nothing to take
  if (const std::string failure = monitor.start(); !failure.empty()) {
    GTEST_SKIP() << "no uevent socket here: " << failure;
  }
  ASSERT_GE(monitor.readyDescriptor(), 0);
  std::vector<std::string> arrived, removed;
  const storage::DeviceCallbacks callbacks{
      [&](const storage::DeviceEvent& e) { arrived.push_back(e.devicePath); },
      [&](const storage::DeviceEvent& e) { removed.push_back(e.devicePath); }};
  monitor.dispatchPending(callbacks);  // returns at once when nothing waits
  const auto image = test::fixtureDir() / "volumes" / "fat16.img";
  QUENDRIX_REQUIRE_FIXTURE(image);
  if (::geteuid() != 0) GTEST_SKIP() << "attaching a loop device needs root";
  const auto seen = [&](const std::vector<std::string>& events, const std::string& path) {
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < deadline) {
      // Waits up to 100 ms for the descriptor to become readable and dispatches only then;
      // everything runs on this thread, so the lists need no lock.
      pollfd fd{monitor.readyDescriptor(), POLLIN, 0};
      if (::poll(&fd, 1, 100) > 0) monitor.dispatchPending(callbacks);
      if (std::find(events.begin(), events.end(), path) != events.end()) return true;
    }
    return false;
  };
  std::string path;
  {
    test::LoopDevice loop(image.string());
    if (loop.path().empty()) GTEST_SKIP() << "losetup cannot attach a loop device here";
    path = loop.path();
    EXPECT_TRUE(seen(arrived, path)) << path << " did not arrive";
  }
  EXPECT_TRUE(seen(removed, path)) << path << " did not go";
}

}  // namespace
}  // namespace quendrix::platform
