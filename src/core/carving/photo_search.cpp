/*
 * Runs the Photo search with signature lists loaded beforehand. The General list runs first, then,
 * when thorough and not stopped, the Advance list in the Omitted pass. The constructor builds one
 * extension table row per distinct extension of both lists, and every run's namer uses it. The
 * signatures are held by reference, so they must outlive the search.
 */
#include "carving/photo_search.hpp"

#include "carving/carving_report.hpp"
#include "carving/search_checks.hpp"
#include "search_mode.hpp"

namespace quendrix::carving {

PhotoSearch::PhotoSearch(const PhotoSignatures& signatures, CarvingServices services,
                         diagnostics::ErrorReporter& reporter, std::uint64_t filesPerFolder)
    : signatures_(signatures),
      services_(std::move(services)),
      reporter_(reporter),
      filesPerFolder_(filesPerFolder) {
  // General records are seen first, so their rows come first.
  for (const auto* list : {&signatures_.general, &signatures_.advance}) {
    for (const auto& record : list->records()) {
      const std::string_view ext(record.extension);
      // The first character, the dot, is dropped: ".jpg" gives the row "jpg". An empty extension
      // stays empty.
      table_.addDistinct(ext.substr(ext.empty() ? 0 : 1));
    }
  }
}

SearchOutcome PhotoSearch::run(const PhotoSearchRequest& request, std::stop_token stop) {
  SearchOutcome outcome;
  // A refused range returns before any folder is made.
  if (auto refusal = checkPhotoRange(request.startSector, request.endSector)) {
    outcome.refused = refusal;
    return outcome;
  }
  const std::string mode = diagnostics::recoveryModeLabel(SearchMode::Photo);
  const diagnostics::ErrorIdentity workerStep{"2TH", "R", mode, "searching for image data..."};
  const diagnostics::ErrorIdentity passStep{"2A", "R", mode, "Searching for Photos..."};
  const bool finished = diagnostics::guardStep(reporter_, workerStep, [&] {
    outcome.root = createSearchRoot(request.destination, kPhotoModeFolder);
    CarvingReport report(request.devicePath, outcome.root);
    CarvingServices services = services_;
    // Unlike the file-type search, no per-pass counters or summary rows are kept; only the tallies
    // and report are updated.
    services.finished = [&outcome, &report,
                         forward = services_.finished](const FinishedFile& file) {
      outcome.count(file.pass, file.extension);
      report.add(file);
      if (forward) forward(file);
    };
    CarvingEngine engine(std::move(services));
    // table_ is not reset between runs here.
    PhotoNamer namer(table_, filesPerFolder_);
    PassRequest pass;
    pass.variant = CarvingVariant::Photo;
    pass.devicePath = request.devicePath;
    pass.startSector = request.startSector;
    pass.endSector = request.endSector;
    pass.searchRoot = outcome.root;
    pass.namer = &namer;

    pass.pass = PassKind::General;
    pass.signatures = &signatures_.general;
    if (!diagnostics::guardStep(reporter_, passStep,
                                [&] { outcome.general = engine.runPass(pass, stop); })) {
      outcome.faulted = true;
    }
    // Only a stop skips the second pass; a faulted General pass does not.
    const bool stopped = outcome.general.stopped || stop.stop_requested();
    if (request.thorough && !stopped) {
      pass.pass = PassKind::Omitted;
      pass.signatures = &signatures_.advance;
      if (!diagnostics::guardStep(reporter_, passStep,
                                  [&] { outcome.omitted = engine.runPass(pass, stop); })) {
        outcome.faulted = true;
      }
    }
    // The report is finished inside the guarded step, after the last pass that ran.
    finishSearchReport(report, outcome, request.reportPath);
  });
  if (!finished) outcome.faulted = true;
  outcome.outputFailed = outcome.general.outputFailed || outcome.omitted.outputFailed;
  // A stop requested after the passes also counts as stopped.
  outcome.stopped = outcome.general.stopped || outcome.omitted.stopped || stop.stop_requested();
  return outcome;
}

}  // namespace quendrix::carving
