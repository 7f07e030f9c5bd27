/*
 * Shared command-line plumbing for the carving searches. addCarvingOptions and resolveCarvingRange
 * turn the options into a checked sector range on a resolved source. CarvingRun holds the progress
 * display and the read-error decision that services() hands to the carving engine. After a run,
 * printResumeHint and resumeCommand rebuild a shell-quoted command that starts at the last sector
 * reached, and reportOutcome prints the per-pass tallies and picks the exit code.
 */
#include "carving_cli.hpp"

#include <csignal>
#include <cstdio>
#include <ostream>

#include "carving/earlier_results.hpp"
#include "carving/output_names.hpp"
#include "carving/search_checks.hpp"
#include "decimal_option.hpp"

namespace quendrix::cli {

void addCarvingOptions(CLI::App& cmd, CarvingOptions& options) {
  cmd.add_option("SOURCE", options.source, "Image file, block device or disk:N")->required();
  cmd.add_option("--dest", options.destination, "Existing folder the recovered files go to")
      ->required();
  addDecimalOption(cmd, "--start", options.start, "First sector (default 0)");
  addDecimalOption(cmd, "--end", options.end, "End sector, exclusive (default: the source's size)");
  cmd.add_option("--on-read-error", options.onReadError,
                 "When a read fails: skip (search the block as zeros), retry, or cancel")
      ->check(CLI::IsMember({"skip", "retry", "cancel"}));
  cmd.add_flag("--raw-extents", options.rawExtents,
               "Write each file from its header to the next header or its maximum size, "
               "instead of ending it where its format ends");
  cmd.add_option("--report", options.report,
                 "Where to write the DFXML report (default: report.xml beside the pass folders)");
}

void ignoreFileSizeSignal() {
  // With SIGXFSZ ignored, a write past the process file size limit fails with an error instead of
  // ending the process.
  std::signal(SIGXFSZ, SIG_IGN);
}

storage::MediaRemovedChoice readErrorChoice(const std::string& option) {
  if (option == "retry") return storage::MediaRemovedChoice::RetryAlways;
  if (option == "cancel") return storage::MediaRemovedChoice::Cancel;
  // skip, and any value not matched above, map to Dismissed.
  return storage::MediaRemovedChoice::Dismissed;
}

std::optional<CarvingRange> resolveCarvingRange(CliContext& ctx, const CarvingOptions& options) {
  auto source = resolveSource(ctx, options.source);
  if (!source) return std::nullopt;
  // Without a known size there is no default end, so --end is required.
  if (!source->sizeKnown && !options.end) {
    fail(ctx, kExitUsage,
         "the size of " + source->path + " is unknown; give the end sector with --end");
    return std::nullopt;
  }
  // Example: a 1000-sector source with no options gives start 0 and end 1000, exclusive.
  CarvingRange range{*source, options.start.value_or(0),
                     options.end.value_or(source->totalSectors)};
  // Both bounds are checked only when the size is known: start 1000 on a 1000-sector source is
  // rejected, end 1000 is accepted, and end 1001 is rejected.
  if (source->sizeKnown && range.start >= source->totalSectors) {
    fail(ctx, kExitUsage, sectorBeyondEnd("start sector", range.start, *source));
    return std::nullopt;
  }
  if (source->sizeKnown && range.end > source->totalSectors) {
    fail(ctx, kExitUsage, sectorBeyondEnd("end sector", range.end, *source));
    return std::nullopt;
  }
  return range;
}

CarvingRun::CarvingRun(CliContext& ctx, const CarvingOptions& options, const CarvingRange& range)
    : ctx_(ctx),
      progress_(*ctx.err, ProgressDisplay::styleFor(ctx.quiet), 512, "files"),
      decision_(readErrorChoice(options.onReadError)),
      extent_(options.rawExtents ? carving::CarvedExtent::Raw : carving::CarvedExtent::Exact) {
  ignoreFileSizeSignal();
  // The display shows positions between the resolved start and end sectors.
  progress_.showSectorPosition(range.start, range.end);
}

carving::CarvingServices CarvingRun::services() {
  carving::CarvingServices services;
  services.opener = &openerOf(ctx_);
  services.progress = &progress_;
  services.mediaRemoved = &decision_;
  services.extent = extent_;
  // A failed write finishes the progress display before its message is printed.
  services.outputError = [this](std::string_view message) {
    progress_.finish();
    *ctx_.err << "quendrix: " << message << '\n';
  };
  return services;
}

namespace {

std::string shellQuoted(const std::string& text) {
  // Text made only of these characters is left bare; anything else, the empty string included, is
  // single-quoted.
  const bool plain = !text.empty() && text.find_first_not_of(
                                          "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                          "0123456789-_./:=,+@%") == std::string::npos;
  if (plain) return text;
  std::string quoted = "'";
  // Each single quote becomes '\'' (close the quote, an escaped quote, reopen), so it's becomes
  // 'it'\''s'.
  for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

}  // namespace

std::string resumeCommand(const std::string& command, const CarvingOptions& options,
                          std::uint64_t sector, const std::vector<std::string>& extra) {
  // The resume line repeats the source and destination and sets --start to the sector reached.
  // --report is not repeated, and callers add mode options through extra.
  std::vector<std::string> args{"quendrix",          command,   options.source,        "--dest",
                                options.destination, "--start", std::to_string(sector)};
  if (options.end) {
    args.push_back("--end");
    args.push_back(std::to_string(*options.end));
  }
  // --on-read-error is written only when it differs from skip.
  if (options.onReadError != "skip") {
    args.push_back("--on-read-error");
    args.push_back(options.onReadError);
  }
  if (options.rawExtents) args.push_back("--raw-extents");
  args.insert(args.end(), extra.begin(), extra.end());
  std::string line;
  for (const auto& arg : args) line += (line.empty() ? "" : " ") + shellQuoted(arg);
  return line;
}

void printResumeHint(CliContext& ctx, const std::string& command, const CarvingOptions& options,
                     const ProgressDisplay& progress, const std::vector<std::string>& extra) {
  const auto position = progress.lastPosition();
  // Nothing is printed when the display never recorded a position.
  if (!position) return;
  *ctx.err << "quendrix: stopped at sector " << position->sector;
  // The pass number is shown only from the second pass on.
  if (position->pass > 1) *ctx.err << " in pass " << position->pass;
  *ctx.err << "; to go on from there:\n  "
           << resumeCommand(command, options, position->sector, extra) << '\n';
}

void noteEarlierResults(CliContext& ctx, const std::filesystem::path& destination,
                        std::string_view modeFolder) {
  const auto root = carving::searchRoot(destination, modeFolder);
  // The message only reports that earlier results exist; nothing is removed here.
  if (!carving::hasEarlierResults(root)) return;
  *ctx.err << "quendrix: earlier results found in " << root.string()
           << "; they are kept, and the new files are numbered after them\n";
}

int reportOutcome(CliContext& ctx, const carving::SearchOutcome& outcome,
                  const std::string& title) {
  std::ostream& out = *ctx.out;
  std::uint64_t total = 0;
  for (const auto& t : outcome.tallies) total += t.files;
  // Example: tallies of 3 jpg and 1 png give "title: 4 files"; a total of exactly one gives
  // "file".
  out << title << ": " << total << (total == 1 ? " file" : " files") << '\n';
  for (const auto& t : outcome.tallies) {
    char line[160];
    // Columns: the pass folder name and the extension are left-aligned in 8 characters and the
    // count right-aligned in 10; the 160-byte buffer cuts off a longer line.
    std::snprintf(line, sizeof line, "  %-8s %-8s %10llu\n", carving::passFolderName(t.pass),
                  t.extension.c_str(), static_cast<unsigned long long>(t.files));
    out << line;
  }
  if (!outcome.root.empty()) out << "Saved under: " << outcome.root.string() << '\n';
  if (outcome.reportFailure) {
    *ctx.err << "quendrix: the report could not be written: " << *outcome.reportFailure << '\n';
  } else if (!outcome.report.empty()) {
    out << "Report: " << outcome.report.string() << '\n';
  }
  for (const auto* pass : {&outcome.general, &outcome.omitted}) {
    // Passes with no unreadable sectors print nothing; an unset first unreadable sector prints as
    // 0.
    if (pass->unreadableSectors == 0) continue;
    const char* name = carving::passFolderName(
        pass == &outcome.general ? carving::PassKind::General : carving::PassKind::Omitted);
    out << name << " pass: " << pass->unreadableSectors
        << (pass->unreadableSectors == 1 ? " sector" : " sectors")
        << " could not be read, the first at sector " << pass->firstUnreadable.value_or(0) << '\n';
  }
  if (outcome.cancelledOnReadError()) {
    out << "The search was cancelled because the source could not be read.\n";
  }
  // A stop requested through ctx.stop is told apart from a search that stopped by itself.
  const bool byUser = ctx.stop.stop_requested();
  out << (outcome.stopped ? carving::kSearchStoppedMessage : carving::kSearchCompletedMessage)
      << '\n';
  // Exit priority: an output failure or fault, then a user stop, then any other stop, otherwise
  // success.
  if (outcome.outputFailed || outcome.faulted) return kExitFailure;
  if (byUser) return kExitInterrupted;
  return outcome.stopped ? kExitFailure : kExitOk;
}

}  // namespace quendrix::cli
