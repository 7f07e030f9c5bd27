#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "diagnostics/error_guard.hpp"

namespace quendrix::test {

// Keeps every fault it is told of, in order.
class RecordingReporter final : public diagnostics::ErrorReporter {
 public:
  struct Report {
    diagnostics::ErrorIdentity id;
    std::string detail;
  };
  std::vector<Report> reports;

  void report(const diagnostics::ErrorIdentity& id, const std::string& detail) override {
    reports.push_back({id, detail});
  }
  // The step codes of the reports, in order.
  std::vector<std::string> stepCodes() const {
    std::vector<std::string> codes;
    for (const auto& r : reports) codes.push_back(r.id.stepCode);
    return codes;
  }
};

// For work that must not fault: any report fails the test.
class FailingReporter final : public diagnostics::ErrorReporter {
 public:
  void report(const diagnostics::ErrorIdentity& id, const std::string& detail) override {
    ADD_FAILURE() << "unexpected fault in step " << id.stepCode << ": " << detail;
  }
};

// Drops every report.
class DroppingReporter final : public diagnostics::ErrorReporter {
 public:
  void report(const diagnostics::ErrorIdentity&, const std::string&) override {}
};

}  // namespace quendrix::test
