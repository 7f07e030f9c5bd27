// The analysis of Deep Search over 1,000,000 synthetic directory candidates: phase 1 (boot
// candidates confirmed by directory clusters), phase 2 (file systems derived from pairs) and
// the arranging of every folder into one tree, timed step by step, with the peak RSS.
//   deep_analysis_bench [CANDIDATES]
// Targets: the analysis under 10 s, peak RSS under 1 GiB.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>

#include "../bench_support.hpp"
#include "deepsearch/fat_analysis.hpp"
#include "deepsearch/fat_found_arranging.hpp"
#include "storage/volume.hpp"

namespace {

using namespace quendrix;

// A device of zeros: the FAT copies are looked for and not found.
class ZeroDevice final : public storage::RawDevice {
 public:
  explicit ZeroDevice(std::uint64_t bytes) : bytes_(bytes) {}
  std::optional<std::size_t> readAt(std::uint64_t offset, std::span<std::byte> out) override {
    if (offset >= bytes_) return 0;
    const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(out.size(), bytes_ - offset));
    std::fill_n(out.begin(), n, std::byte{0});
    return n;
  }
  std::optional<std::uint64_t> sizeBytes() const override { return bytes_; }

 private:
  std::uint64_t bytes_;
};

double since(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace

int main(int argc, char** argv) {
  const std::uint64_t count = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 1000000;
  std::mt19937_64 rng(2026);
  deepsearch::BootCandidateTable boots;
  deepsearch::DirCandidateTable dirs;
  dirs.reserve(count);
  // Eight file systems of a 2 TB disk, half with a surviving boot sector; every folder's
  // parent is an earlier folder of its file system; one candidate in a hundred is noise.
  constexpr int kSystems = 8;
  const std::uint64_t perSystem = count / kSystems;
  std::uint64_t made = 0;
  for (int s = 0; s < kSystems; ++s) {
    const std::uint32_t spc = 1u << (s % 7 + 1);
    const std::uint64_t c0 = 1000000 + std::uint64_t(s) * 400000000ull;
    if (s % 2 == 0) {
      deepsearch::BootCandidate b;
      b.sector = c0 - 5000;
      b.spc = spc;
      b.cluster0Start = c0;
      b.firstFat = c0 - 4000;
      b.secondFat = c0 - 2000;
      b.spf = 2000;
      b.endSector = c0 + 390000000ull;
      b.type = deepsearch::FatKind::Fat32;
      boots.append(b);
    }
    for (std::uint64_t i = 0; i < perSystem && made < count; ++i, ++made) {
      deepsearch::DirCandidate d;
      // Clusters of different file systems differ, so that no folder is merged.
      const std::uint64_t base = std::uint64_t(s) * perSystem;
      d.self = static_cast<std::uint32_t>(3 + (base + i) * 3);
      d.parent = i == 0 ? 0 : static_cast<std::uint32_t>(3 + (base + rng() % i) * 3);
      d.sector = c0 + std::uint64_t{d.self} * spc;
      if (rng() % 100 == 0) d.sector += 1 + rng() % 3;  // noise: no file system fits
      dirs.append(d);
    }
  }
  for (; made < count; ++made) {
    deepsearch::DirCandidate d;
    d.sector = rng() % 4000000000ull;
    d.self = static_cast<std::uint32_t>(rng());
    dirs.append(d);
  }

  NullProgressSink progress;
  deepsearch::FoundFileSystemTable found;
  auto t0 = std::chrono::steady_clock::now();
  deepsearch::confirmBootCandidates(boots, dirs, found, progress);
  const double phase1 = since(t0);
  t0 = std::chrono::steady_clock::now();
  deepsearch::deriveFileSystems(dirs, deepsearch::FatKind::Fat32, found, progress);
  const double phase2 = since(t0);

  const std::uint64_t diskBytes = 4000000000ull * 512;
  storage::Volume volume(std::make_shared<ZeroDevice>(diskBytes), 0, diskBytes / 512);
  fsrecovery::VolumeParams working;
  deepsearch::FatDeepContext ctx{volume, working, diskBytes / 512 - 1};
  fsrecovery::RecoveredItemModel model;
  fsrecovery::DirNameCounter names;
  t0 = std::chrono::steady_clock::now();
  deepsearch::locateMissingFatCopies(ctx, found);
  deepsearch::arrangeFoundFileSystems(ctx, dirs, found, model, names, bench::FixedClock().now(),
                                      progress);
  const double arranging = since(t0);

  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("candidates %llu, boot candidates %zu, file systems found %zu, folders %llu\n",
              static_cast<unsigned long long>(count), boots.size(), found.size(),
              static_cast<unsigned long long>(model.nodes().size()));
  std::printf("phase 1 %.2f s, phase 2 %.2f s, analysis %.2f s (target < 10 s)\n", phase1, phase2,
              phase1 + phase2);
  std::printf("FAT copies and arranging into the tree %.2f s\n", arranging);
  std::printf("peak RSS %.0f MiB (target < 1024 MiB)\n", usage.ru_maxrss / 1024.0);
  return 0;
}
