#pragma once

#include "fsrecovery/local_clock.hpp"

namespace quendrix::test {

// A clock that always reads the time it was given.
class FixedClock : public fsrecovery::LocalClock {
 public:
  explicit FixedClock(fsrecovery::LocalDateTime when) : when_(when) {}
  fsrecovery::LocalDateTime now() const override { return when_; }

 private:
  fsrecovery::LocalDateTime when_;
};

}  // namespace quendrix::test
