#pragma once

// What the fuzz targets that run whole searches share: a fault report is a failure the fuzzer
// must see, and the clock always reads the same time.
#include <cstdlib>
#include <string>

#include "diagnostics/error_guard.hpp"
#include "fsrecovery/local_clock.hpp"

namespace quendrix::fuzz {

class AbortingReporter final : public diagnostics::ErrorReporter {
 public:
  void report(const diagnostics::ErrorIdentity&, const std::string&) override { std::abort(); }
};

class FixedClock final : public fsrecovery::LocalClock {
 public:
  fsrecovery::LocalDateTime now() const override { return {2026, 1, 2, 3, 4, 6}; }
};

}  // namespace quendrix::fuzz
