#pragma once

#include <CLI/CLI.hpp>

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "storage/media_removed.hpp"
#include "carving/carving_engine.hpp"
#include "carving/search_outcome.hpp"
#include "cli_context.hpp"
#include "progress_display.hpp"
#include "source_arg.hpp"

namespace quendrix::cli {

// The options every carving command shares.
struct CarvingOptions {
  std::string source;
  std::string destination;
  std::optional<std::uint64_t> start;
  std::optional<std::uint64_t> end;
  std::string onReadError = "skip";
  bool rawExtents = false;
  std::string report;  // empty: report.xml beside the pass folders
};

void addCarvingOptions(CLI::App& cmd, CarvingOptions& options);

// A file-size limit must show as a failed write, which the search reports, rather than end
// the process.
void ignoreFileSizeSignal();

// skip: the failed block is searched as zeros; retry: read it again, every time, without
// asking; cancel: end the search.
storage::MediaRemovedChoice readErrorChoice(const std::string& option);

// The source and its sector range: start defaults to 0 and end (exclusive) to the source's
// sector count. Prints the reason and returns nullopt when the range goes past the source.
struct CarvingRange {
  ResolvedSource source;
  std::uint64_t start = 0;
  std::uint64_t end = 0;
};
std::optional<CarvingRange> resolveCarvingRange(CliContext& ctx, const CarvingOptions& options);

// What a carving command hands its search: progress on stderr with the sector position, the
// --on-read-error choice, and the output-failure message. Also ignores the file-size signal.
class CarvingRun {
 public:
  CarvingRun(CliContext& ctx, const CarvingOptions& options, const CarvingRange& range);
  carving::CarvingServices services();
  ProgressDisplay& progress() { return progress_; }

 private:
  CliContext& ctx_;
  ProgressDisplay progress_;
  storage::FixedMediaRemovedDecision decision_;
  carving::CarvedExtent extent_;
};

// Says so on stderr when the search folder under the destination already holds an earlier
// search's files, which are kept: the new files are numbered after them.
void noteEarlierResults(CliContext& ctx, const std::filesystem::path& destination,
                        std::string_view modeFolder);

// The command line that runs the same search again from the given sector on: the command,
// SOURCE, --dest, --start, --end when it was given, the shared options that differ from their
// defaults and the command's own extra arguments, quoted for a POSIX shell.
std::string resumeCommand(const std::string& command, const CarvingOptions& options,
                          std::uint64_t sector, const std::vector<std::string>& extra = {});

// After Ctrl-C: where the search stopped, and the command that goes on from there.
void printResumeHint(CliContext& ctx, const std::string& command, const CarvingOptions& options,
                     const ProgressDisplay& progress, const std::vector<std::string>& extra = {});

// Prints files per pass and extension, where they are, and how the search ended; returns the
// exit code: 130 when stopped by the user, 1 when the output failed or a step faulted.
int reportOutcome(CliContext& ctx, const carving::SearchOutcome& outcome, const std::string& title);

}  // namespace quendrix::cli
