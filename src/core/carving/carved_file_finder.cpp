/*
 * Runs the finding side of a carving pass one block at a time. visit walks each sector, probes the
 * signature index at every offset, and opens files through startFile, which announces each one to
 * every sink. With raw extents, files grow only at block ends in blockEnd and are all closed when
 * a later sector's header arrives. With exact extents, reachHeader moves pending files up to each
 * header and feeds their end finders, and exactBlockEnd completes the block. Pending files live in
 * pending_, which is compacted in place as they end; once any sink refuses, later endings report
 * Stopped, and finish must be called to end what is left.
 */
#include "carving/carved_file_finder.hpp"

#include <algorithm>
#include <cctype>

#include "storage/sector.hpp"

namespace quendrix::carving {
namespace {

constexpr std::size_t kSector = storage::kSectorSize;

// A record's extension as end finders name formats: lower case, without the dot.
std::string plainExtension(const FileType1& record) {
  std::string_view ext(record.extension);
  // For example ".JPG" loses its dot here and becomes "jpg" below; an extension with no dot is
  // only lowered.
  if (!ext.empty() && ext.front() == '.') ext.remove_prefix(1);
  std::string out;
  for (const char c : ext) out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

CarvedFileFinder::CarvedFileFinder(CarvingVariant variant, PassKind pass,
                                   const SignatureList& signatures,
                                   std::span<CarvingEventSink* const> sinks, std::stop_token stop,
                                   CarvedExtent extent)
    : variant_(variant),
      pass_(pass),
      extent_(extent),
      index_(signatures),
      sinks_(sinks.begin(), sinks.end()),
      stop_(std::move(stop)) {
  pending_.reserve(32);
}

bool CarvedFileFinder::visit(const storage::ScannedBlock& block) {
  // Photo stops at the first matching record in a sector; the file-type variant tries every record
  // at every offset.
  const bool photo = variant_ == CarvingVariant::Photo;
  const auto& offsets = index_.offsets();
  const std::span<const std::byte> data = block.bytes;
  // Only whole sectors are header positions; a trailing partial sector is never tested as a start,
  // though an offset may read into it.
  const std::size_t sectors = data.size() / kSector;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(data.data());
  for (std::size_t sector = 0; sector < sectors; ++sector) {
    if (stopped()) return false;
    const std::size_t base = sector * kSector;
    // startedHere counts the files started in this sector and becomes each one's slot; reached
    // records whether pending files were already brought up to this sector.
    std::size_t startedHere = 0;
    bool reached = false;
    for (const auto& offset : offsets) {
      // The file-type variant also checks for a stop between offsets, since it may test many
      // records in one sector.
      if (!photo && stopped()) return false;
      const std::size_t q = base + offset.position;
      // An offset that lands past this block's end is skipped, so a header is matched only within
      // a single block.
      if (q >= data.size()) continue;
      bool matched = false;
      for (const FileType1* record : index_.candidates(offset, bytes[q])) {
        if (!SignatureIndex::matches(*record, data, q)) continue;
        if (extent_ == CarvedExtent::Exact) {
          if (!reached) {
            reached = true;
            // Pending files are advanced to this sector once, on its first match and before any
            // new start; a refusal while they are advanced ends the visit.
            reachHeader(block, base);
            if (refused_) return false;
          }
          if (continuesPending(*record)) {
            // A stream's own header inside it: part of that file, no file of its own.
            matched = photo;
            if (photo) break;
            continue;
          }
          // markCut runs only before a sector's first start, so files started here get no cut at
          // their own header.
          if (startedHere == 0) markCut();
        }
        // A refused start ends the visit at once.
        if (!startFile(*record, block, base, startedHere)) return false;
        ++startedHere;
        if (photo) {
          matched = true;
          break;
        }
      }
      if (matched) break;
    }
    // nextId_ begins at 1, so the flag is set after the pass's first start; raw extents use it to
    // end pending files at the next header.
    if (nextId_ > 1) pendingFlag_ = true;
  }
  if (extent_ == CarvedExtent::Exact) {
    exactBlockEnd(block);
  } else {
    blockEnd(block);
  }
  // A stop or refusal raised during the block-end step still ends the pass here, with pending
  // files left for finish.
  return !stopped();
}

bool CarvedFileFinder::startFile(const FileType1& record, const storage::ScannedBlock& block,
                                 std::size_t sectorPosition, std::size_t slot) {
  // In raw mode the first start in a sector ends every pending file at this header and clears the
  // flag, so files started together in one sector stay pending side by side.
  if (pendingFlag_ && extent_ == CarvedExtent::Raw) {
    finishAtHeader(block, sectorPosition);
    pendingFlag_ = false;
    if (refused_) return false;
  }
  Pending p;
  p.id = nextId_++;
  p.maxSize = record.maxSize();
  p.start = sectorPosition;
  // Both begin at the header's offset in the block; start moves as bytes are reported, blockStart
  // only at block ends.
  p.blockStart = sectorPosition;
  if (extent_ == CarvedExtent::Exact) {
    p.endFinder = makeEndFinder(record.extension);
    // Without an end finder the state stays Unknown, so the file takes bytes like a raw one until
    // a cut or its maximum ends it.
    if (p.endFinder) p.state = EndState::Reading;
    p.extension = plainExtension(record);
    // Files started in this sector share one list of what matched here.
    if (slot > 0 && !pending_.empty() && pending_.back().sameStart &&
        pending_.back().blockStart == sectorPosition && pending_.back().start == sectorPosition) {
      // The previous entry qualifies only if it began at this position and has not moved yet; for
      // example, two records matching at byte 512 share one list that holds both extensions.
      p.sameStart = pending_.back().sameStart;
    } else {
      p.sameStart = std::make_shared<std::vector<std::string>>();
    }
    p.sameStart->push_back(p.extension);
  }
  // The sector is absolute: a block starting at sector 1000 with the header at byte 1024 gives
  // 1000 + 2 = 1002.
  const CarvedFileStart event{p.id, block.firstSector + sectorPosition / kSector, record, pass_,
                              slot};
  for (auto* sink : sinks_) {
    // Sinks are asked in order; the first refusal stops the loop, and the file never enters
    // pending_.
    if (!sink->fileStarted(event)) {
      refused_ = true;
      // Consumers that took the start see it end at once.
      for (auto* other : sinks_) {
        if (other == sink) break;
        other->fileEnded({p.id, 0, CarvedFileEndReason::Stopped, {}});
      }
      return false;
    }
  }
  pending_.push_back(std::move(p));
  return true;
}

void CarvedFileFinder::finishAtHeader(const storage::ScannedBlock& block, std::size_t position) {
  // The final piece, from the last block end (or the start) to the new header, is taken
  // whole: it follows the file's earlier bytes.
  for (auto& p : pending_) {
    // After a refusal no bytes are reported, but each file still ends, as Stopped; a header at a
    // file's own start adds nothing.
    if (!refused_ && position > p.start) {
      grow(p, block, p.start, position - p.start);
      p.size += position - p.start;
    }
    end(p, refused_ ? CarvedFileEndReason::Stopped : CarvedFileEndReason::NextHeader);
  }
  pending_.clear();
}

void CarvedFileFinder::blockEnd(const storage::ScannedBlock& block) {
  const std::size_t blockSize = block.bytes.size();
  std::size_t kept = 0;
  for (std::size_t i = 0; i < pending_.size(); ++i) {
    Pending& p = pending_[i];
    const std::uint64_t rest = blockSize - std::min(p.start, blockSize);
    // For example, with 64 KiB blocks, a 100 KiB maximum and a header at byte 4096, the first
    // chunk is 60 KiB; the next block would bring it to 124 KiB, so the file ends at 60 KiB with
    // MaximumSize.
    const std::uint64_t chunk = std::min(rest, p.maxSize);
    // The file grows by whole blocks (its first piece cut to the maximum) while it stays
    // within its maximum, and ends as soon as it reaches it.
    if (!refused_ && p.size + chunk <= p.maxSize) {
      grow(p, block, p.start, static_cast<std::size_t>(chunk));
      p.size += chunk;
      p.start = 0;
      if (!refused_ && p.size < p.maxSize) {
        // Survivors move down to index kept, and the tail is dropped after the loop.
        if (kept != i) pending_[kept] = std::move(p);
        ++kept;
        continue;
      }
    }
    end(p, refused_ ? CarvedFileEndReason::Stopped : CarvedFileEndReason::MaximumSize);
  }
  pending_.resize(kept);
}

void CarvedFileFinder::finish(CarvedFileEndReason reason) {
  // A stop or refusal overrides the caller's reason for every pending file.
  if (refused_ || stop_.stop_requested()) reason = CarvedFileEndReason::Stopped;
  for (const auto& p : pending_) {
    if (extent_ == CarvedExtent::Exact) {
      // An exact file ends at its cut if one was set, otherwise at the bytes reported so far.
      end(p, reason, rawLength(p, p.size));
    } else {
      end(p, reason);
    }
  }
  pending_.clear();
  pendingFlag_ = false;
}

void CarvedFileFinder::grow(const Pending& file, const storage::ScannedBlock& block,
                            std::size_t from, std::size_t length) {
  if (length == 0) return;
  // The offset is absolute on the source: the block's first sector in bytes plus the position
  // inside the block.
  const CarvedFileGrowth event{file.id, storage::sectorToByte(block.firstSector) + from,
                               block.bytes.subspan(from, length)};
  for (auto* sink : sinks_) {
    // Every sink still receives the bytes after one refuses; the refusal takes effect at the
    // caller's next check.
    if (!sink->fileGrew(event)) refused_ = true;
  }
}

void CarvedFileFinder::end(const Pending& file, CarvedFileEndReason reason) {
  end(file, reason, file.size);
}

void CarvedFileFinder::end(const Pending& file, CarvedFileEndReason reason, std::uint64_t length) {
  for (auto* sink : sinks_) sink->fileEnded({file.id, length, reason, {}});
}

std::uint64_t CarvedFileFinder::rawLength(const Pending& file, std::uint64_t rawEnd) {
  // For example, 5000 bytes with a cut at 3000 give 3000; with no cut, 5000.
  return std::min(rawEnd, file.cut.value_or(rawEnd));
}

bool CarvedFileFinder::advance(Pending& p, const storage::ScannedBlock& block, std::size_t upto) {
  // Nothing new to read: the file stays alive and its end finder is not fed.
  if (upto <= p.start) return true;
  const std::size_t from = p.start;
  const std::span<const std::byte> piece = block.bytes.subspan(from, upto - from);
  p.start = upto;
  // Only a file still Reading feeds its finder; Found and Unknown files keep their state and just
  // take bytes.
  if (p.state == EndState::Reading) p.state = p.endFinder->feed(piece);
  switch (p.state) {
    case EndState::Invalid:
      // A start that is no file of its format ends with length 0.
      end(p, CarvedFileEndReason::InvalidStart, 0);
      return false;
    case EndState::Found: {
      const std::uint64_t fileEnd = p.endFinder->end();
      // The finder's end counts from the file's start, so only the part of the piece before it is
      // reported: a size of 1000, an end of 1300 and a 512-byte piece report 300 bytes.
      if (fileEnd > p.size) {
        const auto take =
            static_cast<std::size_t>(std::min<std::uint64_t>(fileEnd - p.size, piece.size()));
        if (!refused_) grow(p, block, from, take);
        p.size += take;
      }
      if (refused_) {
        end(p, CarvedFileEndReason::Stopped, rawLength(p, p.size));
        return false;
      }
      if (p.size >= fileEnd) {
        // Records that share a header: the one the content names keeps the file.
        const std::string_view type = p.endFinder->trueType();
        if (!type.empty() && type != p.extension &&
            std::find(p.sameStart->begin(), p.sameStart->end(), type) != p.sameStart->end()) {
          end(p, CarvedFileEndReason::OtherType, 0);
          return false;
        }
        // Any other type the content names is the file's own extension.
        for (auto* sink : sinks_) {
          sink->fileEnded({p.id, fileEnd, CarvedFileEndReason::FormatEnd,
                           type != p.extension ? type : std::string_view{}});
        }
        return false;
      }
      // The end lies beyond this piece, so the file stays pending.
      return true;
    }
    case EndState::Unknown:
      // Past a header inside it, a file whose structure broke off ends at that header.
      if (p.cut) {
        end(p, refused_ ? CarvedFileEndReason::Stopped : CarvedFileEndReason::NextHeader, *p.cut);
        return false;
      }
      [[fallthrough]];
    case EndState::Reading:
      // This covers a file that is still Reading, or Unknown with no cut: the whole piece is
      // reported.
      if (!refused_) grow(p, block, from, piece.size());
      p.size += piece.size();
      if (refused_) {
        end(p, CarvedFileEndReason::Stopped, rawLength(p, p.size));
        return false;
      }
      return true;
  }
  return true;
}

void CarvedFileFinder::reachHeader(const storage::ScannedBlock& block, std::size_t position) {
  std::size_t kept = 0;
  for (std::size_t i = 0; i < pending_.size(); ++i) {
    Pending& p = pending_[i];
    bool alive = advance(p, block, position);
    if (alive) {
      // A file that advance kept but that does not go on, such as one with no end finder, ends
      // here at this header.
      if (!goesOn(p)) {
        end(p, refused_ ? CarvedFileEndReason::Stopped : CarvedFileEndReason::NextHeader,
            rawLength(p, p.size));
        alive = false;
      }
    }
    if (!alive) continue;
    if (kept != i) pending_[kept] = std::move(p);
    ++kept;
  }
  pending_.resize(kept);
}

bool CarvedFileFinder::goesOn(const Pending& p) {
  // A Found file goes on only while its end lies past the bytes reported; Unknown never goes on.
  return p.state == EndState::Reading ||
         (p.state == EndState::Found && p.endFinder->end() > p.size);
}

void CarvedFileFinder::markCut() {
  for (auto& p : pending_) {
    // Only the first header inside a file sets its cut; later headers leave it in place.
    if (!p.cut) p.cut = p.size;
  }
}

bool CarvedFileFinder::continuesPending(const FileType1& record) const {
  const std::string lower = plainExtension(record);
  // Only types whose headers recur inside them are absorbed; for any other type, a header always
  // starts a file.
  if (!headersRecurInside(lower)) return false;
  return std::any_of(pending_.begin(), pending_.end(), [&](const Pending& p) {
    return p.endFinder && p.extension == lower && goesOn(p);
  });
}

void CarvedFileFinder::exactBlockEnd(const storage::ScannedBlock& block) {
  const std::size_t blockSize = block.bytes.size();
  std::size_t kept = 0;
  for (std::size_t i = 0; i < pending_.size(); ++i) {
    Pending& p = pending_[i];
    if (!advance(p, block, blockSize)) continue;
    // The raw extent grows by whole blocks while it stays within the maximum size.
    const std::uint64_t rest = blockSize - std::min(p.blockStart, blockSize);
    // rawSize follows the raw-extent rule: a header at byte 4096 of a 64 KiB block adds 60 KiB
    // first, then a whole block at a time while the total stays within maxSize.
    const std::uint64_t chunk = std::min(rest, p.maxSize);
    bool within = p.rawSize + chunk <= p.maxSize;
    if (within) p.rawSize += chunk;
    // Reaching the maximum ends the file even if its format's end still lies ahead.
    if (within && p.rawSize < p.maxSize && !refused_) {
      p.blockStart = 0;
      p.start = 0;
      if (kept != i) pending_[kept] = std::move(p);
      ++kept;
      continue;
    }
    // The length is the smaller of the raw extent and the bytes reported, cut back further by any
    // cut.
    end(p, refused_ ? CarvedFileEndReason::Stopped : CarvedFileEndReason::MaximumSize,
        rawLength(p, std::min(p.rawSize, p.size)));
  }
  pending_.resize(kept);
}

}  // namespace quendrix::carving
