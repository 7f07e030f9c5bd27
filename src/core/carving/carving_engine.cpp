/*
 * Runs one carving pass over a sector range. It creates the pass folder and shows the status text.
 * It opens the device, asking what to do when that fails. Then it connects a CarvedFileFinder to
 * the writer and any observers and drives it with a sequential scan. Last it turns the writer's
 * and the scan's tallies into a PassResult. The media-removed decision and the count of finished
 * files live in the engine, so both carry over from pass to pass.
 */
#include "carving/carving_engine.hpp"

#include <vector>

#include "storage/sequential_scan.hpp"

namespace quendrix::carving {
namespace {

// Photo passes have fixed texts; the other variants name their mode through modeName.
std::string passStatus(const PassRequest& r) {
  const bool general = r.pass == PassKind::General;
  if (r.variant == CarvingVariant::Photo) {
    return general ? "(Currently performing Search based on:  General Recovery Procedure)"
                   : "(Currently performing Search based on:  Thorough Scanning Algorithm)";
  }
  return general ? "(Searching files based on:  General " + r.modeName + " Recovery Procedure)"
                 : "(Searching files based on:  Thorough " + r.modeName + " Scanning Algorithm)";
}

}  // namespace

CarvingEngine::CarvingEngine(CarvingServices services) : services_(std::move(services)) {
  // Without a media-removed service no decision exists, and a failed open is treated as Dismissed.
  if (services_.mediaRemoved != nullptr) {
    decision_ = std::make_unique<storage::StickyMediaRemovedDecision>(*services_.mediaRemoved);
  }
}

PassResult CarvingEngine::runPass(const PassRequest& request, std::stop_token stop) {
  PassResult result;
  const std::filesystem::path passRoot = request.searchRoot / passFolderName(request.pass);
  std::error_code ec;
  // The error is not checked, so a failure here does not stop the pass.
  std::filesystem::create_directories(passRoot, ec);
  ProgressSink& progress = *services_.progress;
  progress.status(passStatus(request));

  // A FileType pass with no signatures returns with ran false, before the namer's beginPass, so
  // the namer keeps its state; the pass folder already exists.
  if (request.variant == CarvingVariant::FileType && request.signatures->empty()) return result;
  result.ran = true;
  request.namer->beginPass(request.pass);

  auto reader = storage::ScanReader::openOrDefer(*services_.opener, request.devicePath);
  if (!reader->isOpen()) {
    const auto choice = decision_ ? decision_->decide() : storage::MediaRemovedChoice::Dismissed;
    if (choice == storage::MediaRemovedChoice::Cancel) {
      result.stopped = true;
      result.cancelledOnReadError = true;
      return result;
    }
    // Dismissed goes on without a reopen; any choice other than Cancel or Dismissed tries to
    // reopen. In both cases the scan runs after this.
    if (choice != storage::MediaRemovedChoice::Dismissed) reader->reopen();
  }

  CarvedFileWriter::Settings settings;
  settings.variant = request.variant;
  settings.pass = request.pass;
  settings.passRoot = passRoot;
  settings.namer = request.namer;
  settings.open = services_.openOutput;
  settings.outputError = services_.outputError;
  // The count grows before the service callback runs, so it already includes the file when the
  // callback runs.
  settings.finished = [this](const FinishedFile& file) {
    ++totalFinished_;
    if (services_.finished) services_.finished(file);
  };
  CarvedFileWriter writer(std::move(settings));
  // The writer comes first in the list, ahead of the observers.
  std::vector<CarvingEventSink*> sinks{&writer};
  sinks.insert(sinks.end(), services_.observers.begin(), services_.observers.end());
  CarvedFileFinder finder(request.variant, request.pass, *request.signatures, sinks, stop,
                          services_.extent);

  storage::ScanOptions options;
  options.onFailure = storage::ReadFailurePolicy::Ask;
  options.decision = decision_.get();
  // Read failures ask only while at least this many sectors remain.
  options.askFromSectorsLeft = kAskOnReadFailureSectors;
  options.progress = &progress;
  // Reports the engine-wide total, so the progress display counts files from earlier passes too.
  options.foundCount = [this] { return totalFinished_; };
  storage::ScanPlan plan;
  plan.first = request.startSector;
  plan.end = request.endSector;
  plan.blockSectors = storage::kDefaultBlockSectors;  // the maximum-size rule cuts at its ends
  const auto summary = storage::SequentialScan(*reader, options)
                           .run(plan, stop, [&finder](const storage::ScannedBlock& block) {
                             return finder.visit(block);
                           });
  // Ends any files still open when the scan stops, with EndOfRange.
  finder.finish(CarvedFileEndReason::EndOfRange);

  result.filesStarted = writer.filesOpened();
  result.filesFinished = writer.filesWritten();
  result.filesRejected = writer.filesRejected();
  result.outputFailed = writer.failed();
  result.cancelledOnReadError = summary.end == storage::ScanEnd::Cancelled;
  result.unreadableSectors = summary.unreadableSectors;
  result.firstUnreadable = summary.firstUnreadable;
  // A pass counts as stopped when the output failed, the user cancelled on a read error, a
  // consumer refused a file, or a stop was requested.
  result.stopped = result.outputFailed || result.cancelledOnReadError || finder.refused() ||
                   stop.stop_requested();
  return result;
}

}  // namespace quendrix::carving
