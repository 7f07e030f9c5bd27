#include "posix_raw_device.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <future>
#include <thread>

#include "interrupted_call.hpp"
#include "storage/byte_position.hpp"
#include "support/temp_dir.hpp"

namespace quendrix::platform {
namespace {

using namespace std::chrono_literals;

// Opens the path on another thread; a FIFO that blocks the open is released by opening its
// writing end, so that a failing test does not hang the run.
bool opensWithin(PosixDeviceOpener& opener, const std::string& path, bool& opened) {
  auto result = std::async(std::launch::async, [&] { return opener.open(path) != nullptr; });
  if (result.wait_for(5s) == std::future_status::ready) {
    opened = result.get();
    return true;
  }
  const int writer = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  result.wait();
  if (writer >= 0) ::close(writer);
  return false;
}

TEST(PosixDeviceOpenerTest, RefusesWhatIsNeitherARegularFileNorABlockDevice) {
  test::TempDir dir;
  const std::string fifo = (dir / "fifo").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string image = (dir / "disk.img").string();
  test::writeFile(image, std::string(1024, 'x'));
  const std::string socketPath = (dir / "sock").string();
  const int sock = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(sock, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  socketPath.copy(address.sun_path, sizeof address.sun_path - 1);
  ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

  struct Case {
    std::string path;
    bool opens;
  };
  PosixDeviceOpener opener;
  for (const Case& c : {Case{fifo, false}, Case{socketPath, false}, Case{"/dev/null", false},
                        Case{"/dev/zero", false}, Case{dir.path().string(), false},
                        Case{(dir / "missing").string(), false}, Case{image, true}}) {
    bool opened = !c.opens;
    ASSERT_TRUE(opensWithin(opener, c.path, opened)) << c.path << " blocked the open";
    EXPECT_EQ(opened, c.opens) << c.path;
  }
  ::close(sock);
  EXPECT_EQ(opener.open(fifo), nullptr);
  EXPECT_EQ(opener.lastError(), std::errc::not_supported);
}

TEST(PosixDeviceOpenerTest, PositionsPastTheLargestFileOffsetAreRefused) {
  test::TempDir dir;
  const std::string image = (dir / "disk.img").string();
  test::writeFile(image, std::string(4096, 'x'));
  PosixDeviceOpener opener;
  auto device = opener.open(image);
  ASSERT_NE(device, nullptr);
  std::vector<std::byte> buffer(512);
  constexpr std::uint64_t kTop = storage::kMaxBytePosition;  // 2^63 - 1
  // Inside the range of positions, beyond the file: nothing there, which is no failure.
  EXPECT_EQ(device->readAt(kTop - 1024, buffer), 0u);
  // Sector 2^54 is byte 2^63, which a signed offset turns negative.
  EXPECT_EQ(device->readAt(std::uint64_t{1} << 63, buffer), std::nullopt);
  EXPECT_EQ(device->lastError(), std::errc::value_too_large);
  EXPECT_EQ(device->readAt(kTop - 256, buffer), std::nullopt);
  EXPECT_EQ(device->readAt(~std::uint64_t{0}, buffer), std::nullopt);
  EXPECT_EQ(device->readAt(0, buffer), 512u);
}

// A call interrupted by a signal: a handler installed without SA_RESTART makes a blocked read
// return EINTR.
class InterruptedCallTest : public ::testing::Test {
 protected:
  void SetUp() override {
    struct sigaction sa {};
    sa.sa_handler = [](int) {};
    sigemptyset(&sa.sa_mask);
    ASSERT_EQ(::sigaction(SIGUSR1, &sa, &previous_), 0);
    ASSERT_EQ(::pipe2(pipe_, O_CLOEXEC), 0);
  }
  void TearDown() override {
    ::sigaction(SIGUSR1, &previous_, nullptr);
    ::close(pipe_[0]);
    ::close(pipe_[1]);
  }
  // Reads the pipe on another thread through retryUnlessStopped and interrupts it with the
  // stop requested; true when the read gave up with EINTR by itself.
  bool givesUpOnceStopped(bool stopFirst) {
    std::stop_source stop;
    std::atomic<pthread_t> reader{};
    std::atomic<bool> started{false};
    auto result = std::async(std::launch::async, [&] {
      reader = ::pthread_self();
      started = true;
      char byte = 0;
      const ssize_t n =
          retryUnlessStopped([&] { return ::read(pipe_[0], &byte, 1); }, stop.get_token());
      return n < 0 && errno == EINTR;
    });
    while (!started) std::this_thread::yield();
    if (stopFirst) stop.request_stop();
    // Keep interrupting until the reader returns, in case a signal comes before it blocks.
    for (int i = 0; i < 50 && result.wait_for(20ms) != std::future_status::ready; ++i) {
      ::pthread_kill(reader.load(), SIGUSR1);
      if (!stopFirst && i == 5) stop.request_stop();
    }
    if (result.wait_for(2s) != std::future_status::ready) {
      const char byte = 1;
      EXPECT_EQ(::write(pipe_[1], &byte, 1), 1);  // releases the read that kept retrying
      result.wait();
      return false;
    }
    return result.get();
  }
  struct sigaction previous_ {};
  int pipe_[2] = {-1, -1};
};

TEST_F(InterruptedCallTest, AnInterruptedReadIsNotRetriedOnceTheStopIsRequested) {
  EXPECT_TRUE(givesUpOnceStopped(true));
}

TEST_F(InterruptedCallTest, AStopThatFollowsTheSignalEndsTheRetries) {
  EXPECT_TRUE(givesUpOnceStopped(false));
}

TEST(InterruptedCallGraceTest, WaitsForTheStopOnlyUntilTheGraceRunsOut) {
  std::stop_source stop;
  EXPECT_FALSE(stopArrivesWithin(stop.get_token(), 10ms));
  EXPECT_FALSE(stopArrivesWithin(std::stop_token{}, 10ms));
  std::jthread stopper([&] {
    std::this_thread::sleep_for(20ms);
    stop.request_stop();
  });
  EXPECT_TRUE(stopArrivesWithin(stop.get_token(), std::chrono::minutes(5)));
}

}  // namespace
}  // namespace quendrix::platform
