/*
 * Checks that InterruptWatch turns SIGINT and SIGTERM into a request on the given stop_source and
 * reports interrupted() afterwards. With no signal, it leaves both the request and the flag unset.
 */
#include "interrupt.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <thread>

namespace quendrix::cli {
namespace {

using namespace std::chrono_literals;

// SIGINT and SIGTERM request the stop from the watching thread, and say so afterwards.
TEST(InterruptWatchTest, ASignalRequestsTheStop) {
  // The flag is expected false before the second raise too, so it does not carry over from the
  // first pass's watch.
  for (const int signal : {SIGINT, SIGTERM}) {
    std::stop_source stop;
    InterruptWatch watch(stop);
    EXPECT_FALSE(InterruptWatch::interrupted());
    ASSERT_EQ(std::raise(signal), 0);
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    // The request comes from another thread, so the test polls every 5 ms for up to 10 seconds
    // instead of checking at once.
    while (!stop.stop_requested() && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(5ms);
    }
    EXPECT_TRUE(stop.stop_requested()) << signal;
    EXPECT_TRUE(InterruptWatch::interrupted());
  }
}

TEST(InterruptWatchTest, WithoutASignalNothingIsRequested) {
  std::stop_source stop;
  { InterruptWatch watch(stop); }
  EXPECT_FALSE(stop.stop_requested());
  EXPECT_FALSE(InterruptWatch::interrupted());
}

}  // namespace
}  // namespace quendrix::cli
