#pragma once

#include <string_view>

namespace quendrix::recoverylog {

// The questions loading a log may ask. Each gets the exact text to show and answers Yes
// (true) or No.
class LoadDecisions {
 public:
  virtual ~LoadDecisions() = default;
  // A Deep Search log met by Basic Search (or the other way round): switch modes?
  virtual bool switchMode(std::string_view question) = 0;
  // The saved media now answer at another place: go on with them there?
  virtual bool continueWithMovedMedia(std::string_view question) = 0;
};

// Answers every question the same way (the command line's --yes, or its absence).
class FixedDecisions final : public LoadDecisions {
 public:
  explicit FixedDecisions(bool yes) : yes_(yes) {}
  bool switchMode(std::string_view) override { return yes_; }
  bool continueWithMovedMedia(std::string_view) override { return yes_; }

 private:
  bool yes_;
};

}  // namespace quendrix::recoverylog
