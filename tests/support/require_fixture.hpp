#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string_view>

namespace quendrix::test {

// CI sets CI=true. There every fixture and tool the scripts install must be present.
inline bool runningUnderCi() {
  const char* ci = std::getenv("CI");
  return ci != nullptr && std::string_view(ci) == "true";
}

}  // namespace quendrix::test

// A fixture made by the fixture scripts (or a file a setup tool installs) that the test needs.
// Missing, it fails the test under CI and skips it on a developer's machine. What the machine
// itself cannot do (no loop devices, no FUSE) stays a plain GTEST_SKIP.
#define QUENDRIX_REQUIRE_FIXTURE(fixturePath)                                              \
  do {                                                                                     \
    const std::filesystem::path quendrixRequiredFixture_{fixturePath};                     \
    if (!std::filesystem::exists(quendrixRequiredFixture_)) {                              \
      if (::quendrix::test::runningUnderCi()) {                                            \
        FAIL() << "fixture missing: " << quendrixRequiredFixture_.string();                \
      }                                                                                    \
      GTEST_SKIP() << "fixture missing: " << quendrixRequiredFixture_.string();            \
    }                                                                                      \
  } while (0)
