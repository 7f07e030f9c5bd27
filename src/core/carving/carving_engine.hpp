#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "carving/carved_file_finder.hpp"
#include "carving/carved_file_writer.hpp"
#include "carving/carved_namer.hpp"
#include "carving/carving_events.hpp"
#include "carving/output_file.hpp"
#include "carving/output_names.hpp"
#include "carving/signature_list.hpp"
#include "progress_sink.hpp"
#include "storage/media_removed.hpp"
#include "storage/raw_device.hpp"
#include "storage/scan_reader.hpp"

namespace quendrix::carving {

// Reads that fail with at least this many sectors left ask what to do; nearer the end of the
// range the block is taken as zeros without asking (and counted as unreadable).
inline constexpr std::uint64_t kAskOnReadFailureSectors = 0x40000;

struct CarvingServices {
  storage::RawDeviceOpener* opener = nullptr;
  ProgressSink* progress = nullptr;
  storage::MediaRemovedDecision* mediaRemoved = nullptr;
  std::function<void(const FinishedFile&)> finished;  // every file written whole
  std::function<void(std::string_view)> outputError;  // the output can no longer be written
  OutputOpener openOutput = openOutputFile;
  // Exact: files end where their format says (the default); Raw: header to header.
  CarvedExtent extent = CarvedExtent::Exact;
  // Further consumers of the finder's events (a report, a list), after the writer.
  std::vector<CarvingEventSink*> observers;
};

struct PassRequest {
  CarvingVariant variant = CarvingVariant::Photo;
  std::string devicePath;
  std::uint64_t startSector = 0;
  std::uint64_t endSector = 0;  // exclusive
  PassKind pass = PassKind::General;
  std::string modeName;              // "Video" or "Signature", for the status text
  std::filesystem::path searchRoot;  // .../Quendrix (Photo and Video)/<mode> Search
  const SignatureList* signatures = nullptr;
  CarvedNamer* namer = nullptr;
};

struct PassResult {
  bool ran = false;      // false when a Video or Signature pass had nothing to look for
  bool stopped = false;  // stop requested, cancelled, or the output failed
  bool outputFailed = false;
  bool cancelledOnReadError = false;  // "Cancel Searching" after a read failed
  std::uint64_t filesStarted = 0;     // files created
  std::uint64_t filesFinished = 0;    // files written whole
  std::uint64_t filesRejected = 0;    // starts that were no file of their format, not kept
  std::uint64_t unreadableSectors = 0;
  std::optional<std::uint64_t> firstUnreadable;
};

// Carves one pass over a sector range: the scan loop reads 512-sector blocks, the finder
// tests every sector at the signature offsets and reports each file it finds, and the
// writer (and any further observers) consume those events. A file runs from its header's
// sector to the next header, to its maximum size (at a block end), or to the end of the
// pass.
class CarvingEngine {
 public:
  explicit CarvingEngine(CarvingServices services);
  CarvingEngine(const CarvingEngine&) = delete;
  CarvingEngine& operator=(const CarvingEngine&) = delete;

  PassResult runPass(const PassRequest& request, std::stop_token stop);

  // Files finished over every pass this engine ran, for the progress display.
  std::uint64_t totalFinished() const { return totalFinished_; }

 private:
  CarvingServices services_;
  // Remembers "Retry and Continue..." with "Apply this action..." over the engine's passes.
  std::unique_ptr<storage::StickyMediaRemovedDecision> decision_;
  std::uint64_t totalFinished_ = 0;
};

}  // namespace quendrix::carving
