#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <stop_token>
#include <vector>

#include "carving/carving_events.hpp"
#include "carving/signature_index.hpp"
#include "carving/signature_list.hpp"
#include "storage/sequential_scan.hpp"

namespace quendrix::carving {

// Photo starts at most one file per sector; Video and Signature one per matching record.
enum class CarvingVariant { Photo, FileType };

// The finding half of a carving pass, fed block by block by the scan loop. It tests every
// sector of a block at the signature offsets and reports each file it finds as events: a
// file starts at its header's sector, grows block by block, and ends at the next header,
// when it reaches its record's maximum size at a block end, or when the pass ends. A file
// only ever holds bytes that follow one another on the source.
class CarvedFileFinder {
 public:
  CarvedFileFinder(CarvingVariant variant, PassKind pass, const SignatureList& signatures,
                   std::span<CarvingEventSink* const> sinks, std::stop_token stop);

  // One block of the scan; false when the pass must end (stop, or a consumer refused).
  // Pending files are then left for finish().
  bool visit(const storage::ScannedBlock& block);

  // Ends every pending file: reason EndOfRange, or Stopped after a stop or a refusal.
  void finish(CarvedFileEndReason reason);

  std::uint64_t filesStarted() const { return nextId_ - 1; }
  bool refused() const { return refused_; }

 private:
  struct Pending {
    CarvedFileId id = 0;
    std::uint64_t maxSize = 0;
    std::size_t start = 0;  // position in the current block of the next bytes to report
    std::uint64_t size = 0;
  };

  bool stopped() const { return refused_ || stop_.stop_requested(); }
  bool startFile(const FileType1& record, const storage::ScannedBlock& block,
                 std::size_t sectorPosition, std::size_t slot);
  void finishAtHeader(const storage::ScannedBlock& block, std::size_t position);
  void blockEnd(const storage::ScannedBlock& block);
  // Reports the bytes to every consumer; a refusal is remembered in refused_.
  void grow(const Pending& file, const storage::ScannedBlock& block, std::size_t from,
            std::size_t length);
  void end(const Pending& file, CarvedFileEndReason reason);

  CarvingVariant variant_;
  PassKind pass_;
  SignatureIndex index_;
  std::vector<CarvingEventSink*> sinks_;
  std::stop_token stop_;
  std::vector<Pending> pending_;
  bool pendingFlag_ = false;  // a file was started in this pass and may be pending
  bool refused_ = false;      // a consumer could not take an event
  CarvedFileId nextId_ = 1;
};

}  // namespace quendrix::carving
