#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>

#include "recoverylog/recovery_log.hpp"

namespace quendrix::test {

// Where the deleted-marks part of an NTFS recovery log begins (its tag's String, 4 bytes of
// header and the UTF-16 units), and where the marks themselves begin, after the QWORD row count.
// nullopt for a log without the part.
struct DeletedMarksPart {
  std::size_t start = 0;
  std::size_t marks = 0;
};
inline std::optional<DeletedMarksPart> deletedMarksPart(const std::string& log) {
  std::string units;
  for (const char c : recoverylog::kDeletedFilesTag) units += {c, '\0'};
  const auto at = log.rfind(units);
  if (at == std::string::npos || at < 4) return std::nullopt;
  return DeletedMarksPart{at - 4, at + units.size() + 8};
}

// The log with every file marked deleted, whatever its records on the volume say.
inline std::string everyFileMarkedDeleted(std::string log, std::size_t marksAt) {
  for (std::size_t i = marksAt; i < log.size(); ++i) log[i] = '\xFF';
  return log;
}

// Every file row of an --all listing (the lines that are neither the headline nor a folder's
// "path:" line) carries the deleted mark.
inline ::testing::AssertionResult everyFileRowMarked(const std::string& listing) {
  std::istringstream lines(listing);
  std::string line;
  std::getline(lines, line);  // the headline
  std::size_t rows = 0;
  while (std::getline(lines, line)) {
    if (line.empty() || line.back() == ':') continue;
    ++rows;
    if (line.find("[deleted]") == std::string::npos) {
      return ::testing::AssertionFailure() << "not marked: " << line;
    }
  }
  if (rows == 0) return ::testing::AssertionFailure() << "no file rows";
  return ::testing::AssertionSuccess();
}

}  // namespace quendrix::test
