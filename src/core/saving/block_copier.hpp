#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "saving/extraction.hpp"
#include "saving/file_target.hpp"
#include "storage/volume.hpp"

namespace quendrix::saving {

// A piece of a file's data: sectors lying one after another on the volume from an absolute
// sector, or a hole that reads as zeros and is not read at all.
struct FileExtent {
  std::uint64_t firstSector = 0;
  std::uint64_t sectors = 0;
  bool hole = false;
};

// What a block that cannot be read does to the file.
enum class UnreadableBlock {
  EndsFile,   // the file ends before it (FAT)
  IsSkipped,  // nothing is written for it and the copy goes on (NTFS runs)
};

// The block grid of a copy: blocks of blockSectors, cut at every cluster boundary, so a
// block never spans two clusters.
struct BlockGrid {
  std::uint32_t blockSectors = 1;
  std::uint32_t clusterSectors = 1;
};

// Copies a file's extents into an opened target, block by block as far as the result goes:
// the stop and skip flags are polled before every block, a block that cannot be read (or
// lies outside the volume) ends the file or is skipped, and the file ends at its size. A
// skipped block still counts towards the size, so the file is shorter by it and never takes
// bytes from beyond its end. For speed, the blocks of an extent are read in runs of up to
// kReadSectors in one call and written in one call; a run that fails is read again block by
// block, so the outcome is the same as reading every block alone.
class BlockCopier {
 public:
  static constexpr std::uint32_t kReadSectors = 4096;  // 2 MiB

  // The buffer holds at least kReadSectors sectors; it is the caller's, so that one buffer
  // serves every file of a save.
  BlockCopier(storage::Volume& volume, FileTarget& target, const ExtractionControl& control,
              BlockGrid grid, UnreadableBlock unreadable, std::uint64_t size,
              std::span<std::byte> buffer);

  // Copies the extent's blocks. False once the file wants no more: its size is reached, a
  // read ended it, a flag was set or a write failed.
  bool copy(const FileExtent& extent);

  // Closes the target and tells how the file ended.
  ExtractResult finish();

  std::uint64_t written() const { return written_; }

 private:
  enum class State { Copying, Ended, Stopped, Skipped, WriteFailed };

  struct Block {
    std::uint64_t sector = 0;  // absolute
    std::uint32_t sectors = 0;
    std::size_t take = 0;  // bytes of the file in it
    bool readable = true;
  };

  bool flagged();
  void readRun(std::span<Block> blocks, bool hole);
  bool readable(std::uint64_t sector, std::uint32_t count, std::span<std::byte> into);
  bool flush();

  storage::Volume& volume_;
  FileTarget& target_;
  const ExtractionControl& control_;
  BlockGrid grid_;
  UnreadableBlock unreadable_;
  std::uint64_t size_;
  std::span<std::byte> buffer_;
  std::vector<Block> blocks_;

  State state_ = State::Copying;
  std::uint64_t position_ = 0;  // bytes of the file passed, skipped blocks included
  std::uint64_t written_ = 0;
  std::size_t pendingBegin_ = 0;  // bytes of the buffer read but not yet written
  std::size_t pendingEnd_ = 0;
};

}  // namespace quendrix::saving
