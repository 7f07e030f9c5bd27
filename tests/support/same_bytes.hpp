#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace quendrix::test {

// Compares two byte strings and, when they differ, says where instead of printing them whole.
inline ::testing::AssertionResult sameBytes(const std::string& actual,
                                            const std::string& expected) {
  if (actual == expected) return ::testing::AssertionSuccess();
  const auto limit = std::min(actual.size(), expected.size());
  std::size_t at = 0;
  while (at < limit && actual[at] == expected[at]) ++at;
  return ::testing::AssertionFailure() << actual.size() << " bytes where " << expected.size()
                                       << " were expected; the first difference at byte " << at;
}

}  // namespace quendrix::test
