#pragma once

#include <cstdint>
#include <string>

namespace quendrix::fsrecovery {

// Names folders that were found without a name: "DIR_1", "DIR_2", ... The process owns one
// counter for its whole run; it is not reset between scans.
class DirNameCounter {
 public:
  std::string next() { return "DIR_" + std::to_string(next_++); }
  void reset() { next_ = 1; }

 private:
  std::uint64_t next_ = 1;
};

}  // namespace quendrix::fsrecovery
