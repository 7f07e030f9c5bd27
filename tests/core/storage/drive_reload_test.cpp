/*
 * Tests DriveReloader, which wraps a DriveList: reload waits through an injected sleeper, then
 * rebuilds the list and reports whether any drive exists. The fixture records every requested wait
 * and can run a callback inside it, so tests can act in the middle of a wait. SwitchableDisks
 * turns disk 1 on and off and can run a callback inside the listing. The tests cover the wait
 * length, clearing the listed flag before the wait, refusal while building, ignored nested
 * retries, arrivals while waiting for a device, stable snapshots, concurrent readers and the
 * stop-token sleeper.
 */
#include "storage/drive_reload.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <future>
#include <thread>

#include "support/fake_platform.hpp"

namespace quendrix::storage {
namespace {

// Disk 1 while present, nothing otherwise.
class SwitchableDisks final : public DiskProvider {
 public:
  // Read on every disks() call, so flipping it between reloads changes what the next reload finds.
  bool present = false;
  std::function<void()> duringListing;
  std::vector<DiskFacts> disks() override {
    if (duringListing) duringListing();
    if (!present) return {};
    // The disk is always number 1, so a reader can check that a listed disk's number text is "1".
    return {test::fakeDisk(1, MediaType::Removable, 16065 * 512)};
  }
  std::string computerName() override { return ""; }
};

class DriveReloadTest : public ::testing::Test {
 protected:
  // The sleeper records the delay instead of sleeping and then runs duringWait_. Tests therefore
  // skip the real three-second wait and can act from inside it.
  DriveReloadTest()
      : list_(disks_, volumes_, partitions_), reloader_(list_, [this](std::chrono::milliseconds d) {
          waits_.push_back(d);
          if (duringWait_) duringWait_();
        }) {}
  SwitchableDisks disks_;
  NoVolumes volumes_;
  NoPartitions partitions_;
  DriveList list_;
  std::vector<std::chrono::milliseconds> waits_;
  std::function<void()> duringWait_;
  // Declared after list_, waits_ and duringWait_, so everything it and its sleeper use exists when
  // it is built.
  DriveReloader reloader_;
};

// Each reload asks for one wait of kReloadDelay. It returns false with no disk present and true
// once disk 1 is present.
TEST_F(DriveReloadTest, WaitsThreeSecondsThenReportsWhetherDrivesExist) {
  EXPECT_FALSE(reloader_.reload());
  disks_.present = true;
  EXPECT_TRUE(reloader_.reload());
  EXPECT_EQ(waits_, (std::vector<std::chrono::milliseconds>{kReloadDelay, kReloadDelay}));
  EXPECT_EQ(kReloadDelay, std::chrono::milliseconds(3000));
}

// The flag set by the first fill must already be clear when the wait starts; this is checked from
// inside the sleeper.
TEST_F(DriveReloadTest, ReloadClearsTheListedFlag) {
  list_.setShowLogicalDrives(true);
  list_.refresh(RefreshReason::FirstFill);
  ASSERT_TRUE(list_.listedFlag());
  bool clearedBeforeWait = false;
  duringWait_ = [&] { clearedBeforeWait = !list_.listedFlag(); };
  reloader_.reload();
  EXPECT_TRUE(clearedBeforeWait);
}

// A reload called from inside a refresh, while the list is building, returns false and asks for no
// wait.
TEST_F(DriveReloadTest, NothingWhileTheListIsBeingBuilt) {
  bool inner = true;
  disks_.duringListing = [&] { inner = reloader_.reload(); };
  list_.refresh(RefreshReason::FirstFill);
  EXPECT_FALSE(inner);
  EXPECT_TRUE(waits_.empty());
}

// The sleeper clears itself and then calls retry inside the outer retry's wait, so it cannot
// recurse a second time. The inner call returns false and adds no wait, so exactly one wait is
// recorded.
TEST_F(DriveReloadTest, ASecondRetryDuringARetryIsIgnored) {
  disks_.present = true;
  bool innerFound = true;
  duringWait_ = [&] {
    duringWait_ = nullptr;
    innerFound = reloader_.retry();
  };
  reloader_.setWaitingForDevice(true);
  EXPECT_TRUE(reloader_.retry());
  EXPECT_FALSE(innerFound);
  EXPECT_EQ(waits_.size(), 1u);
  EXPECT_FALSE(reloader_.waitingForDevice());  // drives found: the wait ends
}

// onArrival does nothing unless the reloader is waiting for a device. While waiting, each arrival
// makes one reload, and the waiting ends only when a reload finds drives.
TEST_F(DriveReloadTest, ArrivalReloadsOnlyWhileWaitingForADevice) {
  reloader_.onArrival();
  EXPECT_TRUE(waits_.empty());
  reloader_.setWaitingForDevice(true);
  reloader_.onArrival();  // still nothing there: keeps waiting
  EXPECT_EQ(waits_.size(), 1u);
  EXPECT_TRUE(reloader_.waitingForDevice());
  disks_.present = true;
  reloader_.onArrival();
  EXPECT_EQ(waits_.size(), 2u);
  EXPECT_FALSE(reloader_.waitingForDevice());
  EXPECT_EQ(list_.snapshot()->physicalDrives().children.size(), 1u);
}

// A snapshot taken earlier keeps its disk and device list after a reload that finds none; only a
// fresh snapshot shows the empty branch.
TEST_F(DriveReloadTest, ASnapshotStaysAsItWasWhenTheListIsReloaded) {
  disks_.present = true;
  ASSERT_TRUE(reloader_.reload());
  const DriveSnapshot before = list_.snapshot();
  disks_.present = false;
  EXPECT_FALSE(reloader_.reload());
  EXPECT_EQ(before->physicalDrives().children.size(), 1u);
  EXPECT_EQ(before->deviceList.size(), 1u);
  EXPECT_TRUE(list_.snapshot()->physicalDrives().children.empty());
}

// Arrivals reload the list on the monitor's thread while other threads read it: every reader
// gets a whole tree, whose disks and device list agree, never one being rebuilt.
TEST(DriveReloadConcurrencyTest, ReadersTakeWholeTreesWhileArrivalsReload) {
  SwitchableDisks disks;  // switched on the monitor's thread only
  test::FakeVolumes volumes;
  NoPartitions partitions;
  DriveList list(disks, volumes, partitions);
  list.setShowLogicalDrives(true);
  // The sleeper returns at once, so the 300 reloads run with no delay.
  DriveReloader reloader(list, [](std::chrono::milliseconds) {});
  std::atomic<bool> done{false};
  std::atomic<int> torn{0};
  std::atomic<int> reads{0};
  std::vector<std::jthread> readers;
  // Three readers take snapshots in a loop until done is set, counting every read and every torn
  // tree.
  for (int r = 0; r < 3; ++r) {
    readers.emplace_back([&] {
      while (!done) {
        const DriveSnapshot tree = list.snapshot();
        const auto& listed = tree->physicalDrives().children;
        // A tree is torn if its disk count differs from its device list, if it lacks the logical
        // branch, or if a listed disk is not disk 1.
        if (listed.size() != tree->deviceList.size() || tree->logicalDrives() == nullptr ||
            (!listed.empty() && (!listed[0].record || listed[0].record->numberText != "1"))) {
          ++torn;
        }
        ++reads;
      }
    });
  }
  std::jthread monitor([&] {
    // On a loaded machine the readers may not have run yet: the reloads wait for the first read.
    const auto start = std::chrono::steady_clock::now();
    while (reads == 0 && std::chrono::steady_clock::now() - start < std::chrono::seconds(30)) {
      std::this_thread::yield();
    }
    for (int i = 0; i < 300; ++i) {
      // Even iterations have disk 1 present and odd ones do not. The last iteration, i = 299, is
      // odd, so the final tree holds no drive.
      disks.present = i % 2 == 0;
      // Set before each arrival, because a reload that finds drives ends the wait and the next
      // arrival would otherwise be ignored.
      reloader.setWaitingForDevice(true);
      reloader.onArrival();
    }
    done = true;
  });
  // The main thread polls for at most 60 seconds, so a hang fails the test instead of blocking it.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!done && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_TRUE(done) << "300 reloads took more than a minute";
  monitor.join();
  // Clearing the vector joins the reader jthreads, which have left their loops now that done is
  // set.
  readers.clear();
  EXPECT_EQ(torn, 0);
  EXPECT_GT(reads, 0);
  EXPECT_FALSE(list.snapshot()->holdsDrives());  // the last arrival found no disk
}

}  // namespace
}  // namespace quendrix::storage

namespace quendrix::storage {
namespace {

// Runs the sleeper on another thread; true when it returned within the time limit.
bool returnsWithin(const Sleeper& sleeper, std::chrono::milliseconds delay,
                   std::chrono::seconds limit) {
  // launch::async runs the sleeper on its own thread, and wait_for reports ready only if it
  // finished within limit.
  auto done = std::async(std::launch::async, [&] { sleeper(delay); });
  return done.wait_for(limit) == std::future_status::ready;
}

// A stop requested before the call must end a one-hour wait at once. A stop requested 20 ms into
// the wait must also end it well within 10 seconds.
TEST(StoppableSleeperTest, AStopEndsTheWait) {
  std::stop_source before;
  before.request_stop();
  // Would wait an hour were the stop not honoured.
  EXPECT_TRUE(returnsWithin(stoppableSleeper(before.get_token()), std::chrono::hours(1),
                            std::chrono::seconds(10)));

  std::stop_source during;
  std::jthread stopper([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    during.request_stop();
  });
  const auto start = std::chrono::steady_clock::now();
  stoppableSleeper(during.get_token())(std::chrono::hours(1));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
  EXPECT_TRUE(during.stop_requested());
}

// Without a stop, the sleeper waits at least its full 20 ms, returns, and leaves the token
// unstopped.
TEST(StoppableSleeperTest, WithoutAStopTheWaitRunsOut) {
  std::stop_source stop;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(returnsWithin(stoppableSleeper(stop.get_token()), std::chrono::milliseconds(20),
                            std::chrono::seconds(10)));
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(20));
  EXPECT_FALSE(stop.stop_requested());
}

}  // namespace
}  // namespace quendrix::storage
