#include "carving/carved_file_finder.hpp"

#include <algorithm>

#include "storage/sector.hpp"

namespace quendrix::carving {
namespace {

constexpr std::size_t kSector = storage::kSectorSize;

}  // namespace

CarvedFileFinder::CarvedFileFinder(CarvingVariant variant, PassKind pass,
                                   const SignatureList& signatures,
                                   std::span<CarvingEventSink* const> sinks, std::stop_token stop)
    : variant_(variant),
      pass_(pass),
      index_(signatures),
      sinks_(sinks.begin(), sinks.end()),
      stop_(std::move(stop)) {
  pending_.reserve(32);
}

bool CarvedFileFinder::visit(const storage::ScannedBlock& block) {
  const bool photo = variant_ == CarvingVariant::Photo;
  const auto& offsets = index_.offsets();
  const std::span<const std::byte> data = block.bytes;
  const std::size_t sectors = data.size() / kSector;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(data.data());
  for (std::size_t sector = 0; sector < sectors; ++sector) {
    if (stopped()) return false;
    const std::size_t base = sector * kSector;
    std::size_t startedHere = 0;
    for (const auto& offset : offsets) {
      if (!photo && stopped()) return false;
      const std::size_t q = base + offset.position;
      if (q >= data.size()) continue;
      bool matched = false;
      for (const FileType1* record : index_.candidates(offset, bytes[q])) {
        if (!SignatureIndex::matches(*record, data, q)) continue;
        if (!startFile(*record, block, base, startedHere)) return false;
        ++startedHere;
        if (photo) {
          matched = true;
          break;
        }
      }
      if (matched) break;
    }
    if (nextId_ > 1) pendingFlag_ = true;
  }
  blockEnd(block);
  return !stopped();
}

bool CarvedFileFinder::startFile(const FileType1& record, const storage::ScannedBlock& block,
                                 std::size_t sectorPosition, std::size_t slot) {
  if (pendingFlag_) {
    finishAtHeader(block, sectorPosition);
    pendingFlag_ = false;
    if (refused_) return false;
  }
  Pending p;
  p.id = nextId_++;
  p.maxSize = record.maxSize();
  p.start = sectorPosition;
  const CarvedFileStart event{p.id, block.firstSector + sectorPosition / kSector, record, pass_,
                              slot};
  for (auto* sink : sinks_) {
    if (!sink->fileStarted(event)) {
      refused_ = true;
      // Consumers that took the start see it end at once.
      for (auto* other : sinks_) {
        if (other == sink) break;
        other->fileEnded({p.id, 0, CarvedFileEndReason::Stopped});
      }
      return false;
    }
  }
  pending_.push_back(p);
  return true;
}

void CarvedFileFinder::finishAtHeader(const storage::ScannedBlock& block, std::size_t position) {
  // The final piece, from the last block end (or the start) to the new header, is taken
  // whole: it follows the file's earlier bytes.
  for (auto& p : pending_) {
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
    const std::uint64_t chunk = std::min(rest, p.maxSize);
    // The file grows by whole blocks (its first piece cut to the maximum) while it stays
    // within its maximum, and ends as soon as it reaches it.
    if (!refused_ && p.size + chunk <= p.maxSize) {
      grow(p, block, p.start, static_cast<std::size_t>(chunk));
      p.size += chunk;
      p.start = 0;
      if (!refused_ && p.size < p.maxSize) {
        if (kept != i) pending_[kept] = p;
        ++kept;
        continue;
      }
    }
    end(p, refused_ ? CarvedFileEndReason::Stopped : CarvedFileEndReason::MaximumSize);
  }
  pending_.resize(kept);
}

void CarvedFileFinder::finish(CarvedFileEndReason reason) {
  if (refused_ || stop_.stop_requested()) reason = CarvedFileEndReason::Stopped;
  for (const auto& p : pending_) end(p, reason);
  pending_.clear();
  pendingFlag_ = false;
}

void CarvedFileFinder::grow(const Pending& file, const storage::ScannedBlock& block,
                            std::size_t from, std::size_t length) {
  if (length == 0) return;
  const CarvedFileGrowth event{file.id, storage::sectorToByte(block.firstSector) + from,
                               block.bytes.subspan(from, length)};
  for (auto* sink : sinks_) {
    if (!sink->fileGrew(event)) refused_ = true;
  }
}

void CarvedFileFinder::end(const Pending& file, CarvedFileEndReason reason) {
  for (auto* sink : sinks_) sink->fileEnded({file.id, file.size, reason});
}

}  // namespace quendrix::carving
