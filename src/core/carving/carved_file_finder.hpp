#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <vector>

#include "carving/carving_events.hpp"
#include "carving/ends/end_finder.hpp"
#include "carving/signature_index.hpp"
#include "carving/signature_list.hpp"
#include "storage/sequential_scan.hpp"

namespace quendrix::carving {

// Photo starts at most one file per sector; Video and Signature one per matching record.
enum class CarvingVariant { Photo, FileType };

// Exact: each file's format decides where it ends (see below). Raw: a file runs from its
// header to the next header or its maximum size, whatever it holds.
enum class CarvedExtent { Exact, Raw };

// The finding half of a carving pass, fed block by block by the scan loop. It tests every
// sector of a block at the signature offsets and reports each file it finds as events: a
// file starts at its header's sector, grows block by block, and ends at the next header,
// when it reaches its record's maximum size at a block end, or when the pass ends. A file
// only ever holds bytes that follow one another on the source.
//
// With exact extents, a file whose format has an end finder is read as it grows: it ends
// where its structure ends (nothing past that is reported), goes on over a header that lies
// inside it (that header still starts a file of its own), and is not kept at all when its
// start is no file of its format. A file whose end is not reached within its raw extent (a
// cut or fragmented file) is cut back to that extent. A stream whose own headers recur inside
// it (program and transport streams, MP3 frames) takes such a header as part of itself: it
// starts no file and cuts nothing.
class CarvedFileFinder {
 public:
  CarvedFileFinder(CarvingVariant variant, PassKind pass, const SignatureList& signatures,
                   std::span<CarvingEventSink* const> sinks, std::stop_token stop,
                   CarvedExtent extent = CarvedExtent::Exact);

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
    // Exact extents only.
    std::unique_ptr<EndFinder> endFinder;
    EndState state = EndState::Unknown;
    std::size_t blockStart = 0;        // start entry at the beginning of the current block
    std::uint64_t rawSize = 0;         // its raw extent by the maximum-size rule, so far
    std::optional<std::uint64_t> cut;  // its length at the first header found inside it
    std::string extension;             // its record's, lower case, without the dot
    // The extensions of every record that started a file in the same sector.
    std::shared_ptr<std::vector<std::string>> sameStart;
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
  void end(const Pending& file, CarvedFileEndReason reason, std::uint64_t length);

  // Exact extents: reads and reports the file's bytes of the block up to `upto`; false when
  // the file ended (its entries are then to be removed).
  bool advance(Pending& file, const storage::ScannedBlock& block, std::size_t upto);
  // Exact extents: brings every pending file up to a header's sector and ends those that do
  // not go on over it.
  void reachHeader(const storage::ScannedBlock& block, std::size_t position);
  static bool goesOn(const Pending& file);
  // A header starts a file here: every pending file remembers where it was, as it is cut
  // there should its structure break off.
  void markCut();
  // The record's header lies inside a pending stream of its own type that goes on over it.
  bool continuesPending(const FileType1& record) const;
  void exactBlockEnd(const storage::ScannedBlock& block);
  // The length of a file whose end was not reached: its raw extent.
  static std::uint64_t rawLength(const Pending& file, std::uint64_t rawEnd);

  CarvingVariant variant_;
  PassKind pass_;
  CarvedExtent extent_;
  SignatureIndex index_;
  std::vector<CarvingEventSink*> sinks_;
  std::stop_token stop_;
  std::vector<Pending> pending_;
  bool pendingFlag_ = false;  // a file was started in this pass and may be pending
  bool refused_ = false;      // a consumer could not take an event
  CarvedFileId nextId_ = 1;
};

}  // namespace quendrix::carving
