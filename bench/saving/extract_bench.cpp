// The extraction bench's driver: a Basic Search over an image, then every file of at least
// MIN_BYTES extracted into DEST (as DEST/f<n>), timed. Prints the time and the number of
// files, then where each file's data lies on the image (its chain or its runs, cut to its
// size), so that the script can copy the same bytes with dd for comparison:
//   seconds <extraction time> bytes <total> files <count>
//   piece <n> <byte offset> <length>
// Usage: extract_bench IMAGE FAT16|FAT32|NTFS DEST MIN_BYTES
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "../bench_support.hpp"
#include "diagnostics/error_guard.hpp"
#include "fsrecovery/basic_search.hpp"
#include "fsrecovery/cluster_chain.hpp"
#include "fsrecovery/fat_geometry.hpp"
#include "fsrecovery/fat_listing.hpp"
#include "fsrecovery/ntfs_listing.hpp"
#include "fsrecovery/ntfs_record.hpp"
#include "fsrecovery/ntfs_volume.hpp"
#include "posix_raw_device.hpp"
#include "saving/make_file_extractor.hpp"
#include "saving/ntfs_data_attribute.hpp"
#include "saving/run_list.hpp"
#include "storage/volume.hpp"

namespace {

using namespace quendrix;

// A plain file written with stdio, as a destination folder would get it.
class StdioTarget final : public saving::FileTarget {
 public:
  explicit StdioTarget(std::string path) : path_(std::move(path)) {}
  OpenResult open() override {
    file_ = std::fopen(path_.c_str(), "wb");
    return file_ != nullptr ? OpenResult::Opened : OpenResult::Failed;
  }
  bool write(std::span<const std::byte> bytes) override {
    return std::fwrite(bytes.data(), 1, bytes.size(), file_) == bytes.size();
  }
  void close() override {
    if (file_ != nullptr) std::fclose(file_);
    file_ = nullptr;
  }
  void createEmpty() override {
    if (open() == OpenResult::Opened) close();
  }

 private:
  std::string path_;
  std::FILE* file_ = nullptr;
};

struct Piece {
  std::uint64_t offset = 0;  // bytes into the image
  std::uint64_t length = 0;
};

// Where a file's data lies on the image, piece by piece, cut to its size.
std::vector<Piece> piecesOf(storage::Volume& volume, const fsrecovery::VolumeParams& params,
                            const fsrecovery::FileListRow& row) {
  std::vector<Piece> pieces;
  const std::uint64_t clusterBytes = std::uint64_t{params.spc} * 512;
  auto add = [&](std::uint64_t sector, std::uint64_t clusters) {
    const std::uint64_t offset = sector * 512;
    if (!pieces.empty() && pieces.back().offset + pieces.back().length == offset) {
      pieces.back().length += clusters * clusterBytes;
    } else {
      pieces.push_back({offset, clusters * clusterBytes});
    }
  };
  if (params.fileSystemType != "NTFS") {
    for (const auto cluster : fsrecovery::walkClusterChain(
             volume, params, static_cast<std::uint32_t>(row.selfCluster))) {
      add(*fsrecovery::clusterFirstSector(params, cluster), 1);
    }
  } else if (const auto record = fsrecovery::readFileRecord(volume, params, row.selfCluster)) {
    const auto data = saving::findDataAttribute(*record);
    for (const auto& run : saving::decodeRunList(*record, data.offset).runs) {
      add(params.cluster0Start + run.lcn * params.spc, run.clusters);
    }
  }
  // Cut to the size.
  std::uint64_t left = row.size;
  for (auto& piece : pieces) {
    piece.length = std::min(piece.length, left);
    left -= piece.length;
  }
  while (!pieces.empty() && pieces.back().length == 0) pieces.pop_back();
  return pieces;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: extract_bench IMAGE FAT16|FAT32|NTFS DEST MIN_BYTES\n");
    return 2;
  }
  const std::string image = argv[1], type = argv[2], dest = argv[3];
  const std::uint64_t minBytes = std::strtoull(argv[4], nullptr, 10);

  platform::PosixDeviceOpener opener;
  auto probe = opener.open(image);
  if (!probe || !probe->sizeBytes()) return 1;
  const std::uint64_t sectors = *probe->sizeBytes() / 512;
  fsrecovery::RecoveredItemModel model;
  fsrecovery::DirNameCounter dirNames;
  bench::FixedClock clock;
  bench::StderrReporter reporter;
  NullProgressSink progress;
  fsrecovery::BasicSearch search(opener, model, dirNames, clock, reporter);
  const auto outcome = search.run({image, 0, sectors, type}, progress, {});
  if (outcome.result != fsrecovery::BasicSearchOutcome::Result::Completed) return 1;
  auto volume = storage::Volume::open(opener, image, 0, sectors);
  std::unique_ptr<fsrecovery::FolderListing> listing;
  if (type == "NTFS") {
    listing = std::make_unique<fsrecovery::NtfsListing>(model, clock);
  } else {
    listing = std::make_unique<fsrecovery::FatListing>(*volume, outcome.params, model, clock);
  }
  std::vector<fsrecovery::FileListRow> files;
  std::vector<fsrecovery::ItemId> items;
  model.tree().walk(fsrecovery::kNoItem, [&](fsrecovery::ItemId item, int) {
    items.push_back(item);
    return fsrecovery::WalkStep::Descend;
  });
  for (auto item : items) {
    listing->readChildren(item);
    for (auto& row : listing->populate(item)) {
      if (fsrecovery::rowKind(row) != fsrecovery::RowKind::Folder && row.size >= minBytes)
        files.push_back(row);
    }
  }

  auto extractor = saving::makeFileExtractor(*volume, outcome.params);
  std::uint64_t total = 0;
  const auto start = std::chrono::steady_clock::now();
  for (std::size_t i = 0; i < files.size(); ++i) {
    StdioTarget target(dest + "/f" + std::to_string(i));
    if (extractor->extract(files[i], target, {}) != saving::ExtractResult::Complete) {
      std::fprintf(stderr, "not complete: %s\n", files[i].name.c_str());
    }
    total += files[i].size;
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("seconds %.6f bytes %llu files %zu\n", seconds,
              static_cast<unsigned long long>(total), files.size());
  for (std::size_t i = 0; i < files.size(); ++i) {
    for (const auto& piece : piecesOf(*volume, outcome.params, files[i])) {
      std::printf("piece %zu %llu %llu\n", i, static_cast<unsigned long long>(piece.offset),
                  static_cast<unsigned long long>(piece.length));
    }
  }
  return 0;
}
