#pragma once

#include <cstddef>
#include <span>
#include <string>

namespace quendrix::recoverylog {

// Where a log's bytes go. Nothing appears under the target's name until commit() succeeds: a
// target dropped without it, or a failing write, leaves any earlier file of that name as it was.
class LogFileTarget {
 public:
  virtual ~LogFileTarget() = default;
  virtual bool write(std::span<const std::byte> bytes) = 0;
  // Puts the complete file in place of the target.
  virtual bool commit() = 0;
  // The system's description of the last failure.
  virtual std::string error() const = 0;
};

}  // namespace quendrix::recoverylog
