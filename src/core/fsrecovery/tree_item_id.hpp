#pragma once

#include <cstdint>

namespace quendrix::fsrecovery {

// A results-tree item. Ids are never reused within a process run, so a view may keep them;
// kNoItem stands for "none" (no parent given, an add that was refused).
using ItemId = std::uint64_t;
inline constexpr ItemId kNoItem = 0;

}  // namespace quendrix::fsrecovery
