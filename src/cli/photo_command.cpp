/*
 * Registers the photo command. Its callback checks, in order, the carving range, the photo range
 * rules, the destination and the signature files, and stops at the first refusal. It then runs a
 * PhotoSearch in one or two passes and reports the outcome.
 */
#include <ostream>

#include "carving/output_names.hpp"
#include "carving/photo_search.hpp"
#include "carving/search_checks.hpp"
#include "carving/signature_file.hpp"
#include "carving_cli.hpp"
#include "commands.hpp"
#include "destination_arg.hpp"

namespace quendrix::cli {

void addPhotoCommand(CLI::App& app, CliContext& ctx) {
  auto* cmd = app.add_subcommand("photo", "Photo Search: carve photos out of the raw sectors");
  auto options = std::make_shared<CarvingOptions>();
  auto noThorough = std::make_shared<bool>(false);
  addCarvingOptions(*cmd, *options);
  cmd->add_flag("--no-thorough", *noThorough,
                "Skip the second pass with the Thorough Scanning Algorithm");
  cmd->callback([&ctx, options, noThorough] {
    auto range = resolveCarvingRange(ctx, *options);
    if (!range) return;
    if (auto refusal = carving::checkPhotoRange(range->start, range->end)) {
      fail(ctx, kExitUsage, *refusal);
      return;
    }
    if (!checkDestinationArg(ctx, options->destination)) return;
    carving::PhotoSignatures signatures;
    if (auto failure = carving::loadPhotoSignatures(ctx.exeFolder, signatures)) {
      fail(ctx, kExitFailure, *failure);
      return;
    }
    noteEarlierResults(ctx, options->destination, carving::kPhotoModeFolder);
    CarvingRun run(ctx, *options, *range);
    // The pass count must match request.thorough below, so that "pass i of n" and the whole-work
    // ETA add up.
    run.progress().expectPasses(*noThorough ? 1 : 2);
    carving::PhotoSearch search(signatures, run.services(), reporterOf(ctx));
    carving::PhotoSearchRequest request;
    request.devicePath = range->source.path;
    request.startSector = range->start;
    request.endSector = range->end;
    request.destination = std::filesystem::path(options->destination);
    request.reportPath = options->report;
    request.thorough = !*noThorough;
    // This is the stop source that runCli's InterruptWatch triggers on SIGINT or SIGTERM, so
    // Ctrl-C ends the search early.
    const auto outcome = search.run(request, ctx.stop.get_token());
    // Closing the bar's line first keeps the outcome report off the progress line.
    run.progress().finish();
    ctx.exitCode = reportOutcome(ctx, outcome, "Photo Search");
    if (ctx.exitCode == kExitInterrupted) {
      std::vector<std::string> extra;
      // Repeating --no-thorough makes the resumed run expect the same number of passes.
      if (*noThorough) extra.push_back("--no-thorough");
      printResumeHint(ctx, "photo", *options, run.progress(), extra);
    }
  });
}

}  // namespace quendrix::cli
