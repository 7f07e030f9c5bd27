/*
 * Runs the Video or Signature search. It maps the mode name to two signature files, builds the
 * summary from the ticked items, runs a General pass with the ticked records of the first file,
 * then an Omitted pass with those of the second. Each finished file updates the pass counter, its
 * summary row and the report before the caller's callback sees it. Steps run through guardStep,
 * and a step it reports as failed sets faulted.
 */
#include "carving/file_type_search.hpp"

#include "carving/carving_report.hpp"
#include "carving/search_checks.hpp"
#include "carving/signature_file_names.hpp"
#include "search_mode.hpp"

namespace quendrix::carving {

// The match is exact and case-sensitive; "video" gives nullopt.
std::optional<ModeFiles> modeFiles(std::string_view modeName) {
  if (modeName == "Video") return ModeFiles{kVideoFile, kVideoAdvanceFile};
  if (modeName == "Signature") return ModeFiles{kSignatureFile, kSignatureAdvanceFile};
  return std::nullopt;
}

std::optional<std::string> loadModeExtensions(const std::filesystem::path& folder,
                                              std::string_view modeName,
                                              std::vector<ExtensionItem>& items) {
  const auto files = modeFiles(modeName);
  if (!files) return std::string("unknown search mode");
  return fillExtensionList(folder / files->first, folder / files->second, items);
}

FileTypeSearch::FileTypeSearch(std::filesystem::path signatureFolder, CarvingServices services,
                               diagnostics::ErrorReporter& reporter, std::uint64_t filesPerFolder)
    : folder_(std::move(signatureFolder)),
      services_(std::move(services)),
      reporter_(reporter),
      filesPerFolder_(filesPerFolder) {}

SearchOutcome FileTypeSearch::run(const FileTypeSearchRequest& request, std::stop_token stop) {
  SearchOutcome outcome;
  const auto files = modeFiles(request.modeName);
  if (!files) {
    outcome.refused = "unknown search mode";
    return outcome;
  }
  // Checked before summary_ is reset, so a refused run leaves the previous summary and counts
  // readable.
  if (auto refusal = checkFileTypeRange(request.startSector, request.endSector)) {
    outcome.refused = refusal;
    return outcome;
  }
  // Reset on each run so the getters describe only the latest one.
  summary_ = {};
  generalCount_ = omittedCount_ = 0;
  for (const auto& item : request.items) {
    if (item.ticked) summary_.add(upperAscii(item.text));
  }
  // With nothing ticked the search is refused before any folder is created.
  if (summary_.rows().empty()) {
    outcome.refused = kNoExtensionMessage;
    return outcome;
  }
  SignatureList selected;
  // A first file that cannot be opened is fatal before the search root or report exist.
  if (auto failure = loadSelectedSignatures(folder_ / files->first, request.items, selected)) {
    outcome.fatal = failure;
    return outcome;
  }

  // Both modes use the Video label here.
  const std::string mode = diagnostics::recoveryModeLabel(SearchMode::Video);
  const diagnostics::ErrorIdentity workerStep{"2TH", "R", mode, "Searching for data..."};
  const diagnostics::ErrorIdentity passStep{"2A", "R", mode, "Searching for data files ..."};
  const bool finished = diagnostics::guardStep(reporter_, workerStep, [&] {
    outcome.root = createSearchRoot(request.destination, modeFolderName(request.modeName));
    CarvingReport report(request.devicePath, outcome.root);
    // The copy gets the wrapping callback, while services_ keeps the caller's, which the wrapper
    // captures as forward.
    CarvingServices services = services_;
    services.finished = [this, &outcome, &report,
                         forward = services_.finished](const FinishedFile& file) {
      (file.pass == PassKind::General ? generalCount_ : omittedCount_) += 1;
      outcome.count(file.pass, file.extension);
      // The row is found only when file.extension has the same case as the upper-cased ticked
      // text.
      if (auto* row = summary_.findExact(file.extension)) {
        ++row->filesFound;
        row->lastName = std::string(file.name);
        row->lastPath = file.path.string();
      }
      report.add(file);
      if (forward) forward(file);
    };
    CarvingEngine engine(std::move(services));
    // Its destructor finishes the report on every way out of this lambda, including the early
    // returns below. It is declared after report, so report still exists when it runs.
    struct ReportAtEnd {
      CarvingReport& report;
      SearchOutcome& outcome;
      const std::filesystem::path& chosen;
      ~ReportAtEnd() { finishSearchReport(report, outcome, chosen); }
    } reportAtEnd{report, outcome, request.reportPath};
    FileTypeNamer namer(summary_, filesPerFolder_);
    PassRequest pass;
    pass.variant = CarvingVariant::FileType;
    pass.devicePath = request.devicePath;
    pass.startSector = request.startSector;
    pass.endSector = request.endSector;
    pass.modeName = request.modeName;
    pass.searchRoot = outcome.root;
    pass.namer = &namer;
    pass.signatures = &selected;

    pass.pass = PassKind::General;
    if (!diagnostics::guardStep(reporter_, passStep,
                                [&] { outcome.general = engine.runPass(pass, stop); })) {
      outcome.faulted = true;
    }
    // The list is reused for the second file's records.
    selected.clear();
    // A stop ends the search after the General pass, but a faulted General pass does not.
    if (outcome.general.stopped || stop.stop_requested()) return;
    // When the second file cannot be opened, fatal is set even though General results exist, and
    // the report is still finished.
    if (auto failure = loadSelectedSignatures(folder_ / files->second, request.items, selected)) {
      outcome.fatal = failure;
      return;
    }
    // When the second file has no ticked, usable record, no Omitted pass runs.
    if (selected.empty()) return;
    pass.pass = PassKind::Omitted;
    if (!diagnostics::guardStep(reporter_, passStep,
                                [&] { outcome.omitted = engine.runPass(pass, stop); })) {
      outcome.faulted = true;
    }
  });
  if (!finished) outcome.faulted = true;
  outcome.outputFailed = outcome.general.outputFailed || outcome.omitted.outputFailed;
  // A stop requested after both passes also counts as stopped.
  outcome.stopped = outcome.general.stopped || outcome.omitted.stopped || stop.stop_requested();
  return outcome;
}

}  // namespace quendrix::carving
