/*
 * Drives the progress output of long work. Updates are throttled per style, turned into an Update
 * with the pass fraction, speed, ETA and counters, and laid out by fitLine, which drops
 * low-priority fields until the line fits. Status lines mark new passes: they reset the speed
 * clock, while the ETA clock spans all passes. Every member that touches shared state locks the
 * one mutex.
 */
#include "progress_display.hpp"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <vector>

#include "decimal_option.hpp"

namespace quendrix::cli {
namespace {

constexpr int kBarWidth = 30;

std::string etaText(std::optional<double> seconds) {
  if (!seconds) return "ETA --:--:--";
  // Negative estimates count as zero; for example, 3725 seconds gives "ETA 01:02:05", and 100
  // hours or more widens the hours field.
  const auto left = static_cast<unsigned long long>(std::max(0.0, *seconds));
  char text[48];
  std::snprintf(text, sizeof text, "ETA %02llu:%02llu:%02llu", left / 3600, left / 60 % 60,
                left % 60);
  return text;
}

std::string percentText(double fraction) {
  char text[16];
  std::snprintf(text, sizeof text, "%5.1f%%", std::clamp(fraction, 0.0, 1.0) * 100.0);
  return text;
}

std::string speedText(double mbps) {
  char text[32];
  std::snprintf(text, sizeof text, "%7.2f MB/s", mbps);
  return text;
}

std::string barText(double fraction) {
  // At fraction 0.5, 15 of the 30 cells are '#' and resize pads the other 15 with '.', giving 32
  // characters with the brackets.
  const int filled = static_cast<int>(std::clamp(fraction, 0.0, 1.0) * kBarWidth);
  std::string bar = "[" + std::string(static_cast<std::size_t>(filled), '#');
  bar.resize(kBarWidth + 1, '.');
  return bar + "]";
}

}  // namespace

ProgressDisplay::ProgressDisplay(std::ostream& out, Style style, std::uint64_t unitBytes,
                                 std::string foundLabel)
    : out_(out), style_(style), unitBytes_(unitBytes), foundLabel_(std::move(foundLabel)) {
  if (style_ == Style::Bar) width_ = terminalWidth();
}

ProgressDisplay::~ProgressDisplay() {
  finish();
}

ProgressDisplay::Style ProgressDisplay::styleFor(bool quiet, int fd) {
  if (quiet) return Style::Quiet;
  const char* term = std::getenv("TERM");
  const bool dumb = term == nullptr || *term == '\0' || std::strcmp(term, "dumb") == 0;
  // Lines is chosen both for a fd that is not a terminal and for a terminal whose TERM is unset,
  // empty or dumb.
  return ::isatty(fd) != 0 && !dumb ? Style::Bar : Style::Lines;
}

std::size_t ProgressDisplay::terminalWidth(int fd) {
  winsize size{};
  if (::ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
  if (const char* columns = std::getenv("COLUMNS")) {
    if (auto n = parseDecimal(columns); n && *n > 0 && *n < 10000) {
      return static_cast<std::size_t>(*n);
    }
  }
  return 80;
}

std::string ProgressDisplay::formatLine(std::uint64_t done, std::uint64_t total,
                                        std::uint64_t found, double seconds,
                                        std::uint64_t unitBytes, const std::string& foundLabel) {
  // Example: 1000 of 8000 units of 512 bytes in 10 seconds gives 12.5%, 0.05 MB/s and an ETA of 10
  // / 0.125 - 10 = 70 seconds; a zero total counts as done.
  const double fraction = total == 0 ? 1.0 : static_cast<double>(done) / static_cast<double>(total);
  const double bytes = static_cast<double>(done) * static_cast<double>(unitBytes);
  Update update;
  update.fraction = fraction;
  update.mbps = seconds > 0 ? bytes / seconds / 1e6 : 0.0;
  if (fraction >= 1) {
    update.etaSeconds = 0;
  } else if (fraction > 0 && seconds > 0) {
    update.etaSeconds = seconds / fraction - seconds;
  }
  update.foundLabel = foundLabel;
  update.found = found;
  return fitLine(update, std::string::npos, false);
}

std::string ProgressDisplay::fitLine(const Update& u, std::size_t width, bool withBar) {
  struct Field {
    std::string text;
    int keep;  // the lower, the sooner it is left out; 0: never
  };
  std::vector<Field> fields;
  if (withBar) fields.push_back({barText(u.fraction), 1});
  if (u.passes > 1) {
    fields.push_back({"pass " + std::to_string(u.pass) + " of " + std::to_string(u.passes), 4});
  }
  if (u.sector) {
    std::string position = "sector " + std::to_string(*u.sector);
    if (u.endSector) position += " of total " + std::to_string(*u.endSector);
    fields.push_back({position, 2});
  }
  fields.push_back({percentText(u.fraction), 0});
  fields.push_back({speedText(u.mbps), 3});
  fields.push_back({etaText(u.etaSeconds), 6});
  fields.push_back({u.foundLabel + " " + std::to_string(u.found), 5});

  const auto join = [&fields] {
    std::string line;
    for (const auto& f : fields) {
      if (!line.empty()) line += "  ";
      line += f.text;
    }
    return line;
  };
  // A width of npos means no limit; otherwise the last column is left unused, and a width of 0 or
  // 1 leaves no room at all.
  const std::size_t room = width == std::string::npos ? width : (width > 1 ? width - 1 : 0);
  std::string line = join();
  while (line.size() > room) {
    auto least = std::min_element(fields.begin(), fields.end(), [](const Field& a, const Field& b) {
      // Keep 0 is ranked as 1000 so the percent is never picked; the lowest nonzero keep goes
      // first, so fields are dropped in the order bar, sector, speed, pass, counter, ETA.
      return (a.keep == 0 ? 1000 : a.keep) < (b.keep == 0 ? 1000 : b.keep);
    });
    if (least == fields.end() || least->keep == 0) break;
    fields.erase(least);
    line = join();
  }
  // If the percent alone still does not fit, the line is cut to the room.
  if (line.size() > room) line.resize(room);
  return line;
}

void ProgressDisplay::showSectorPosition(std::uint64_t startSector, std::uint64_t endSector) {
  std::lock_guard lock(mutex_);
  showPosition_ = true;
  startSector_ = startSector;
  endSector_ = endSector;
}

void ProgressDisplay::expectPasses(unsigned passes) {
  std::lock_guard lock(mutex_);
  // There is at least one pass, so the overall share in progress never divides by zero.
  passes_ = std::max(1u, passes);
}

void ProgressDisplay::setWidth(std::size_t columns) {
  std::lock_guard lock(mutex_);
  width_ = columns;
}

std::optional<ProgressDisplay::Position> ProgressDisplay::lastPosition() const {
  std::lock_guard lock(mutex_);
  return last_;
}

void ProgressDisplay::progress(std::uint64_t done, std::uint64_t total, std::uint64_t found) {
  std::lock_guard lock(mutex_);
  // pass_ is 0 before any status line and can exceed the expected count, so it is clamped into
  // 1..passes_.
  const unsigned pass = std::clamp(pass_, 1u, passes_);
  // The position is recorded before the quiet check, so lastPosition works even when nothing is
  // displayed.
  last_ = Position{startSector_ + done, pass};
  if (style_ == Style::Quiet) return;
  const auto now = Clock::now();
  const auto interval =
      style_ == Style::Bar ? std::chrono::milliseconds(100) : std::chrono::milliseconds(5000);
  const bool lastUpdate = done >= total;
  // The final update, where done reaches total, is always shown; other updates wait at least 100
  // ms on the bar or 5 seconds for plain lines.
  if (!lastUpdate && lastShown_ != Clock::time_point{} && now - lastShown_ < interval) return;
  if (lastShown_ == Clock::time_point{} && style_ == Style::Lines && !lastUpdate) {
    lastShown_ = now;  // the first plain line comes after one interval
    return;
  }
  lastShown_ = now;

  Update update;
  update.fraction = total == 0 ? 1.0 : static_cast<double>(done) / static_cast<double>(total);
  const double passSeconds = std::chrono::duration<double>(now - start_).count();
  update.mbps = passSeconds > 0 ? static_cast<double>(done) * static_cast<double>(unitBytes_) /
                                      passSeconds / 1e6
                                : 0.0;
  // The whole work's share done: the passes before this one, and this one's fraction.
  const double overall = (static_cast<double>(pass - 1) + update.fraction) / passes_;
  // For example, halfway through pass 2 of 2 the overall share is (1 + 0.5) / 2 = 0.75, so after
  // 60 seconds the ETA is 60 / 0.75 - 60 = 20 seconds.
  const double workSeconds = std::chrono::duration<double>(now - workStart_).count();
  if (overall >= 1) {
    update.etaSeconds = 0;
  } else if (overall > 0 && workSeconds > 0) {
    update.etaSeconds = workSeconds / overall - workSeconds;
  }
  update.foundLabel = foundLabel_;
  update.found = found;
  update.pass = pass;
  update.passes = passes_;
  if (showPosition_) {
    update.sector = startSector_ + done;
    update.endSector = endSector_;
  }
  if (style_ == Style::Bar) {
    // The carriage return redraws the same line, and the ANSI erase-to-end clears whatever a
    // longer earlier line left behind.
    out_ << '\r' << fitLine(update, width_, true) << "\x1b[K" << std::flush;
    barOpen_ = true;
  } else {
    out_ << fitLine(update, std::string::npos, false) << '\n' << std::flush;
  }
}

void ProgressDisplay::status(std::string_view text) {
  std::lock_guard lock(mutex_);
  // The pass is counted even when quiet, so the pass in lastPosition stays right.
  ++pass_;
  if (style_ == Style::Quiet) return;
  if (barOpen_) out_ << '\n';
  barOpen_ = false;
  start_ = Clock::now();
  // With lastShown_ cleared, the next bar update shows at once, while a plain-line display waits
  // one interval again.
  lastShown_ = Clock::time_point{};
  out_ << text << '\n' << std::flush;
}

void ProgressDisplay::finish() {
  std::lock_guard lock(mutex_);
  // A newline is written only while a bar line is open, so finish can be called again, as the
  // destructor does.
  if (barOpen_) out_ << '\n' << std::flush;
  barOpen_ = false;
}

}  // namespace quendrix::cli
