#pragma once

namespace quendrix::fsrecovery {

struct LocalDateTime {
  int year = 1980;
  int month = 1;  // 1 to 12
  int day = 1;
  int hour = 0;
  int minute = 0;
  int second = 0;
};

// The local wall-clock time, injected so that scans and listings can be tested.
class LocalClock {
 public:
  virtual ~LocalClock() = default;
  virtual LocalDateTime now() const = 0;
};

// The machine's local time.
class SystemLocalClock final : public LocalClock {
 public:
  LocalDateTime now() const override;
};

}  // namespace quendrix::fsrecovery
