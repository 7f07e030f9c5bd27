/*
 * Copies one file's data from a volume to a target, in reads of up to kReadSectors sectors cut
 * into blocks by the grid. copy is called once per extent in file order, and position_ (the file
 * bytes passed) carries across the calls; finish closes the target and maps the final state to a
 * result. Each run is read into the start of the caller's buffer. Readable blocks then gather into
 * one pending byte range that flush writes in a single call, so a gap left by a skipped block
 * splits the writes.
 */
#include "saving/block_copier.hpp"

#include <algorithm>
#include <cstring>
#include <limits>

#include "storage/sector.hpp"

namespace quendrix::saving {

BlockCopier::BlockCopier(storage::Volume& volume, FileTarget& target,
                         const ExtractionControl& control, BlockGrid grid,
                         UnreadableBlock unreadable, std::uint64_t size,
                         std::span<std::byte> buffer)
    : volume_(volume),
      target_(target),
      control_(control),
      grid_(grid),
      unreadable_(unreadable),
      size_(size),
      buffer_(buffer) {
  // One block must fit a run and the buffer, so blockSectors is held between 1 and kReadSectors; a
  // cluster size of 0 would make the modulo below divide by zero, so it becomes 1.
  grid_.blockSectors = std::clamp<std::uint32_t>(grid_.blockSectors, 1, kReadSectors);
  grid_.clusterSectors = std::max<std::uint32_t>(grid_.clusterSectors, 1);
}

bool BlockCopier::copy(const FileExtent& extent) {
  // Once the file has ended, been stopped, skipped or failed, every later extent is refused.
  if (state_ != State::Copying) return false;
  if (position_ >= size_) {
    state_ = State::Ended;
    return false;
  }
  // An extent whose end no sector number can hold is cut there.
  const std::uint64_t sectors =
      std::min(extent.sectors, std::numeric_limits<std::uint64_t>::max() - extent.firstSector);
  // Absolute: one past the volume's last sector.
  const std::uint64_t volumeEnd = volume_.firstSector() + volume_.totalSectors();
  std::uint64_t done = 0;
  while (done < sectors) {
    const std::uint64_t at = extent.firstSector + done;
    // The rest of the extent lies past the volume: every block of it would be skipped.
    if (!extent.hole && unreadable_ == UnreadableBlock::IsSkipped && at >= volumeEnd) {
      const std::uint64_t rest = sectors - done;
      // rest * 512 could overflow, so the count saturates; the min below cuts it to what the file
      // still lacks. Example: 8 sectors left and 1000 bytes wanted give 4096 bytes, of which 1000
      // are counted.
      const std::uint64_t bytes = rest > std::numeric_limits<std::uint64_t>::max() / 512
                                      ? std::numeric_limits<std::uint64_t>::max()
                                      : rest * storage::kSectorSize;
      if (flagged()) return false;
      // Skipped bytes advance position_ but not written_, so finish will report Short.
      position_ += std::min(bytes, size_ - position_);
      if (position_ >= size_) {
        state_ = State::Ended;
        return false;
      }
      // The extent is used up and the file wants more, so the caller goes on to the next extent.
      return true;
    }

    // The blocks of one read: contiguous on disk, no more than the file still wants.
    blocks_.clear();
    // planned runs ahead of position_, so each block's take is known before anything is read.
    std::uint64_t planned = position_;
    std::uint32_t runSectors = 0;
    while (done < sectors && planned < size_ && runSectors + grid_.blockSectors <= kReadSectors) {
      // Example: blockSectors 8, clusterSectors 12 and done 8 give intoCluster 8 and count min(8,
      // 4, rest) = 4, so the block stops at the cluster's end. Offsets are counted from the
      // extent's first sector.
      const std::uint64_t intoCluster = done % grid_.clusterSectors;
      const auto count = static_cast<std::uint32_t>(std::min<std::uint64_t>(
          {grid_.blockSectors, grid_.clusterSectors - intoCluster, sectors - done}));
      const std::uint64_t bytes = std::uint64_t{count} * storage::kSectorSize;
      Block block;
      block.sector = extent.firstSector + done;
      block.sectors = count;
      // Only the block holding the file's end takes fewer bytes than it reads; the loop stops
      // after it because planned reaches size_.
      block.take = static_cast<std::size_t>(std::min(bytes, size_ - planned));
      blocks_.push_back(block);
      planned += block.take;
      runSectors += count;
      done += count;
    }
    // This may mark blocks unreadable; a hole fills the run with zeros.
    readRun(blocks_, extent.hole);

    std::size_t offset = 0;
    // The pending offsets index the buffer, which holds this run from offset 0.
    pendingBegin_ = pendingEnd_ = 0;
    for (const Block& block : blocks_) {
      if (flagged()) return false;
      if (block.readable) {
        // An unreadable block left a gap, so what came before it is written first and the range
        // restarts at this block.
        if (pendingEnd_ != offset) {
          if (!flush()) return false;
          pendingBegin_ = pendingEnd_ = offset;
        }
        // Only take bytes join the range, so bytes past the file's size are never written.
        pendingEnd_ = offset + block.take;
      } else if (unreadable_ == UnreadableBlock::EndsFile) {
        // What was read before the bad block is written and the file ends there; if that write
        // fails, the state flush set is kept.
        if (flush()) state_ = State::Ended;
        return false;
      }
      position_ += block.take;
      // offset moves by the whole block read, even when take is smaller.
      offset += std::size_t{block.sectors} * storage::kSectorSize;
      if (position_ >= size_) {
        if (flush()) state_ = State::Ended;
        return false;
      }
    }
    // The next run reuses the buffer from offset 0, so this run is written before it is read.
    if (!flush()) return false;
  }
  return true;
}

ExtractResult BlockCopier::finish() {
  target_.close();
  switch (state_) {
    case State::Stopped:
      return ExtractResult::Stopped;
    case State::Skipped:
      return ExtractResult::Skipped;
    case State::WriteFailed:
      return ExtractResult::WriteFailed;
    case State::Copying:
    case State::Ended:
      break;
  }
  // Copying means the extents ran out before the size was reached. A file counts as Complete only
  // when every byte was written, none skipped or cut.
  return written_ == size_ ? ExtractResult::Complete : ExtractResult::Short;
}

bool BlockCopier::flagged() {
  const bool stop = control_.stopSaving != nullptr && control_.stopSaving->load();
  const bool skip = control_.skip != nullptr && control_.skip->load();
  if (!stop && !skip) return false;
  // What was read before the flag belongs to the file.
  if (!flush()) return true;
  // The skip flag is cleared so that it applies to this file only; the stop flag stays set.
  if (skip) control_.skip->store(false);
  state_ = stop ? State::Stopped : State::Skipped;
  return true;
}

void BlockCopier::readRun(std::span<Block> blocks, bool hole) {
  std::size_t bytes = 0;
  for (const Block& block : blocks) bytes += std::size_t{block.sectors} * storage::kSectorSize;
  auto into = buffer_.first(bytes);
  if (hole) {
    std::memset(into.data(), 0, into.size());
    return;
  }
  // The whole run is read in one call first; an empty run reads nothing.
  if (blocks.empty() ||
      readable(blocks.front().sector, static_cast<std::uint32_t>(bytes / 512), into)) {
    return;
  }
  // Again block by block: only the blocks that fail are lost.
  std::size_t offset = 0;
  for (Block& block : blocks) {
    const std::size_t length = std::size_t{block.sectors} * storage::kSectorSize;
    // A one-block run has already failed as a whole, so it is not read again.
    block.readable =
        blocks.size() > 1 && readable(block.sector, block.sectors, into.subspan(offset, length));
    offset += length;
  }
}

bool BlockCopier::readable(std::uint64_t sector, std::uint32_t count, std::span<std::byte> into) {
  // A sector before the volume's start counts as unreadable; the volume takes sector numbers
  // relative to its first sector.
  if (sector < volume_.firstSector()) return false;
  return volume_.readSectors(sector - volume_.firstSector(), count, into);
}

bool BlockCopier::flush() {
  if (pendingEnd_ <= pendingBegin_) return true;
  const auto bytes = buffer_.subspan(pendingBegin_, pendingEnd_ - pendingBegin_);
  // The range is consumed before the write, so a failed write is not retried by a later flush.
  pendingBegin_ = pendingEnd_;
  if (!target_.write(bytes)) {
    // A full destination sets the stop flag: the whole save ends, not just this file.
    const bool stop = control_.stopSaving != nullptr && control_.stopSaving->load();
    state_ = stop ? State::Stopped : State::WriteFailed;
    return false;
  }
  written_ += bytes.size();
  // onBytes gets the running total, not the increment.
  if (control_.onBytes) control_.onBytes(written_);
  return true;
}

}  // namespace quendrix::saving
