#pragma once

// What the in-process bench drivers share: a clock that always gives the same local time, so
// that runs print the same text, and a fault reporter that writes to stderr.
#include <cstdio>
#include <string>

#include "diagnostics/error_guard.hpp"
#include "fsrecovery/local_clock.hpp"

namespace quendrix::bench {

class FixedClock final : public fsrecovery::LocalClock {
 public:
  fsrecovery::LocalDateTime now() const override { return {2026, 1, 1, 0, 0, 0}; }
};

class StderrReporter final : public diagnostics::ErrorReporter {
 public:
  void report(const diagnostics::ErrorIdentity&, const std::string& detail) override {
    std::fprintf(stderr, "fault: %s\n", detail.c_str());
  }
};

}  // namespace quendrix::bench
