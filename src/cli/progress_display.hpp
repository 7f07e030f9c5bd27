#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <mutex>
#include <optional>
#include <string>

#include "progress_sink.hpp"

namespace quendrix::cli {

// The progress of long work on stderr: a bar with percent, MB/s, ETA and the found counter,
// fitted to the terminal's width, on a terminal that can redraw a line; otherwise a plain line
// every few seconds; nothing when quiet.
class ProgressDisplay final : public ProgressSink {
 public:
  enum class Style { Bar, Lines, Quiet };

  // unitBytes converts the work's unit into bytes for the speed (512 for sectors).
  ProgressDisplay(std::ostream& out, Style style, std::uint64_t unitBytes = 512,
                  std::string foundLabel = "found");
  ~ProgressDisplay() override;

  // Quiet when asked; the bar on a terminal that is not TERM=dumb; plain lines otherwise.
  static Style styleFor(bool quiet, int fd = 2);
  // The terminal's columns on fd, else $COLUMNS, else 80.
  static std::size_t terminalWidth(int fd = 2);

  // Puts "sector N of M" in each update, N being startSector + done: for scans of a sector
  // range, whose done count runs from 0.
  void showSectorPosition(std::uint64_t startSector, std::uint64_t endSector);
  // The work reads its range this many times, each pass announced by a status line: updates
  // say "pass i of n" and the ETA is that of the whole work.
  void expectPasses(unsigned passes);
  // The columns the bar's line may use; the terminal's by default.
  void setWidth(std::size_t columns);

  void progress(std::uint64_t done, std::uint64_t total, std::uint64_t found) override;
  // A status line such as the pass being run; the speed is measured afresh after it.
  void status(std::string_view text) override;
  // Ends the bar's line, once the work is over.
  void finish();

  // Where the work has got to: the sector reached and the pass it is in (1-based), once an
  // update came.
  struct Position {
    std::uint64_t sector = 0;
    unsigned pass = 1;
  };
  std::optional<Position> lastPosition() const;

  // "12.5%  3.20 MB/s  ETA 00:01:05  found 12", the text of one update.
  static std::string formatLine(std::uint64_t done, std::uint64_t total, std::uint64_t found,
                                double seconds, std::uint64_t unitBytes,
                                const std::string& foundLabel);

  // What one update shows, for fitLine.
  struct Update {
    double fraction = 0;  // of the current pass
    double mbps = 0;
    std::optional<double> etaSeconds;  // of the whole work
    std::string foundLabel = "found";
    std::uint64_t found = 0;
    unsigned pass = 0, passes = 0;  // shown when passes > 1
    std::optional<std::uint64_t> sector, endSector;
  };
  // One line of at most width - 1 characters: the fields that fit, the least useful ones
  // (the bar, then the sector position, the speed, the pass, the counter) left out first.
  static std::string fitLine(const Update& update, std::size_t width, bool withBar);

 private:
  using Clock = std::chrono::steady_clock;
  std::ostream& out_;
  Style style_;
  std::uint64_t unitBytes_;
  std::string foundLabel_;
  std::size_t width_ = 80;
  Clock::time_point start_ = Clock::now();      // of the current pass, for the speed
  Clock::time_point workStart_ = Clock::now();  // of the whole work, for the ETA
  Clock::time_point lastShown_{};
  bool barOpen_ = false;
  bool showPosition_ = false;
  std::uint64_t startSector_ = 0;
  std::uint64_t endSector_ = 0;
  unsigned passes_ = 1;
  unsigned pass_ = 0;  // status lines seen
  std::optional<Position> last_;
  mutable std::mutex mutex_;
};

}  // namespace quendrix::cli
