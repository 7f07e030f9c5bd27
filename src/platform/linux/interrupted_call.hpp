#pragma once

#include <cerrno>
#include <chrono>
#include <stop_token>

namespace quendrix::platform {

// How long an interrupted call waits for the stop that the interrupting signal may bring: the
// signal handler only raises a flag, and the stop is requested from it on another thread.
inline constexpr std::chrono::milliseconds kStopGrace{200};

// Waits until the stop is requested or the grace ran out; says whether the stop came.
bool stopArrivesWithin(const std::stop_token& stop, std::chrono::milliseconds grace);

// Runs a system call that returns a negative value and sets errno on failure. A call
// interrupted by a signal (EINTR) runs again only while no stop is requested; once the stop is
// requested, the interrupted call's failure is returned with errno EINTR.
template <class Call>
auto retryUnlessStopped(Call call, const std::stop_token& stop) -> decltype(call()) {
  for (;;) {
    const auto result = call();
    if (result >= 0 || errno != EINTR) return result;
    if (stop.stop_requested() || stopArrivesWithin(stop, kStopGrace)) {
      errno = EINTR;
      return result;
    }
  }
}

}  // namespace quendrix::platform
