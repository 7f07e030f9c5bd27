/*
 * Groups directory-cluster candidates into FAT file systems in two phases. confirmBootCandidates
 * runs first and gives each boot candidate the unassigned clusters whose sector fits its
 * Cluster0Start and SPC. deriveFileSystems, or its quadratic twin, then pairs the rows still
 * unassigned to infer SPC and Cluster0Start. Both phases share the owner field: 0 is unassigned, a
 * found number (1-based position in the found table) claims the row, and kNoFileSystem marks a row
 * that paired with nothing; a claimed row is never reconsidered.
 */
#include "deepsearch/fat_analysis.hpp"

#include <algorithm>
#include <array>
#include <limits>
#include <optional>
#include <vector>

namespace quendrix::deepsearch {

namespace {

constexpr std::array<std::uint32_t, 8> kSpcValues{1, 2, 4, 8, 16, 32, 64, 128};
// Cluster bound: a derived FAT16 file system with any assigned cluster number above it is retyped
// FAT32 by finishDerived.
constexpr std::uint32_t kFat16Clusters = 0x10000;

bool unassigned(const DirCandidate& d) {
  return d.owner == DirCandidate::kUnassigned;
}

// S - C x spc, when C x spc < S.
std::optional<std::uint64_t> cluster0Of(const DirCandidate& d, std::uint32_t spc) {
  const std::uint64_t offset = std::uint64_t{d.self} * spc;  // below 2^40: no overflow
  if (d.sector <= offset) return std::nullopt;
  return d.sector - offset;
}

// The Part's pair test, every step guarded.
std::optional<std::uint32_t> pairSpc(const DirCandidate& a, const DirCandidate& b) {
  // Later cluster and later sector, and both cluster numbers below both sectors. Example: A (C 3,
  // S 1000), B (C 5, S 1016): 16 sectors over 2 clusters gives SPC 8, and both give Cluster0Start
  // 976.
  if (!(b.self > a.self && b.sector > a.sector && b.self < a.sector && b.self < b.sector)) {
    return std::nullopt;
  }
  const std::uint64_t clusters = b.self - a.self;  // > 0
  const std::uint64_t sectors = b.sector - a.sector;
  if (sectors % clusters != 0) return std::nullopt;
  const std::uint64_t q = sectors / clusters;
  if (std::find(kSpcValues.begin(), kSpcValues.end(), q) == kSpcValues.end()) return std::nullopt;
  const auto spc = static_cast<std::uint32_t>(q);
  const auto ca = cluster0Of(a, spc);
  const auto cb = cluster0Of(b, spc);
  // With an exact ratio both rows imply one Cluster0Start, so this step rejects the pair only when
  // SA <= CA x SPC.
  if (!ca || !cb || *ca != *cb) return std::nullopt;
  return spc;
}

FoundFileSystem derived(std::uint32_t spc, std::uint64_t cluster0Start, FatKind wanted) {
  FoundFileSystem fs;
  fs.spc = spc;
  fs.cluster0Start = cluster0Start;
  fs.type = std::string(fatKindName(wanted));
  return fs;
}

void assign(DirCandidate& d, std::uint32_t number, std::uint64_t cluster0Start) {
  d.owner = number;
  d.cluster0Start = cluster0Start;
}

void finishDerived(FoundFileSystem& fs, std::uint32_t largestSelf, FatKind wanted) {
  if (wanted == FatKind::Fat16 && largestSelf > kFat16Clusters) fs.type = "FAT32";
}

}  // namespace

void confirmBootCandidates(const BootCandidateTable& boots, DirCandidateTable& dirs,
                           FoundFileSystemTable& found, ProgressSink& progress) {
  progress.status(kPhase1Text);
  auto& rows = dirs.rows();
  // Row indices by sector.
  std::vector<std::uint32_t> bySector(rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) bySector[i] = static_cast<std::uint32_t>(i);
  std::stable_sort(bySector.begin(), bySector.end(), [&](std::uint32_t a, std::uint32_t b) {
    return rows[a].sector < rows[b].sector;
  });
  const std::uint64_t total = std::uint64_t{boots.size()} * rows.size();
  std::uint64_t done = 0;
  for (const BootCandidate& boot : boots.rows()) {
    const std::uint64_t low = boot.cluster0Start;
    const std::uint64_t high = boot.endSector;
    std::uint32_t number = 0;
    if (low <= high) {
      // First row at or past Cluster0Start; the walk stays at or above low, so d.sector - low
      // cannot wrap.
      auto it =
          std::lower_bound(bySector.begin(), bySector.end(), low,
                           [&](std::uint32_t i, std::uint64_t s) { return rows[i].sector < s; });
      // In table order, so that the rows are assigned as the Part's walk assigns them.
      std::vector<std::uint32_t> matches;
      for (; it != bySector.end() && rows[*it].sector <= high; ++it) {
        DirCandidate& d = rows[*it];
        // Rows claimed by an earlier boot candidate stay with it, so overlapping volumes go to the
        // earlier one in scan order.
        if (!unassigned(d)) continue;
        const std::uint64_t offset = std::uint64_t{d.self} * boot.spc;
        if (d.sector - low == offset) matches.push_back(*it);
      }
      std::sort(matches.begin(), matches.end());
      for (const std::uint32_t i : matches) {
        // The file system is appended only at its first matching cluster, so a boot candidate with
        // no match adds no row to found.
        if (number == 0) number = found.append(FoundFileSystem::fromBoot(boot));
        assign(rows[i], number, boot.cluster0Start);
      }
    }
    done += rows.size();
    progress.progress(done, total, found.size());
  }
}

void deriveFileSystems(DirCandidateTable& dirs, FatKind wanted, FoundFileSystemTable& found,
                       ProgressSink& progress) {
  progress.status(kPhase2Text);
  auto& rows = dirs.rows();
  struct Key {
    std::uint64_t cluster0;
    std::uint32_t row;
  };
  // Per SPC, the rows ordered on (Cluster0Start they imply, row).
  std::array<std::vector<Key>, kSpcValues.size()> index;
  // Built once, from the rows unassigned when the phase starts; rows claimed later stay in the
  // index and are skipped by the unassigned checks. A row with S <= C x SPC gets no key for that
  // SPC.
  for (std::size_t q = 0; q < kSpcValues.size(); ++q) {
    auto& keys = index[q];
    for (std::size_t i = 0; i < rows.size(); ++i) {
      if (!unassigned(rows[i])) continue;
      if (const auto c0 = cluster0Of(rows[i], kSpcValues[q])) {
        keys.push_back({*c0, static_cast<std::uint32_t>(i)});
      }
    }
    std::sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) {
      return a.cluster0 != b.cluster0 ? a.cluster0 < b.cluster0 : a.row < b.row;
    });
  }
  // The run of keys whose implied Cluster0Start equals c0, ordered by row; Key{c0, 0} sorts before
  // every key of that run.
  const auto range = [&](std::size_t q, std::uint64_t c0) {
    const auto& keys = index[q];
    const auto first =
        std::lower_bound(keys.begin(), keys.end(), Key{c0, 0}, [](const Key& a, const Key& b) {
          return a.cluster0 != b.cluster0 ? a.cluster0 < b.cluster0 : a.row < b.row;
        });
    auto last = first;
    while (last != keys.end() && last->cluster0 == c0) ++last;
    return std::pair{first, last};
  };

  const std::uint64_t total = rows.size();
  // Assignment is read live, so a row claimed by an earlier row's file system is passed over.
  for (std::size_t a = 0; a < rows.size(); ++a) {
    if (!unassigned(rows[a])) continue;
    const DirCandidate& ra = rows[a];
    std::size_t best = rows.size();
    std::size_t bestQ = 0;
    for (std::size_t q = 0; q < kSpcValues.size(); ++q) {
      const auto c0 = cluster0Of(ra, kSpcValues[q]);
      if (!c0) continue;
      auto [it, end] = range(q, *c0);
      it = std::upper_bound(it, end, static_cast<std::uint32_t>(a),
                            [](std::uint32_t row, const Key& k) { return row < k.row; });
      // Stopping below the best row found under smaller SPCs keeps B the earliest pairing row over
      // all SPCs. A run shares A's Cluster0Start, so pairSpc returns only this SPC or nullopt, and
      // each pairable B lies in one run.
      for (; it != end && it->row < best; ++it) {
        const DirCandidate& rb = rows[it->row];
        if (!unassigned(rb)) continue;
        if (pairSpc(ra, rb) == kSpcValues[q]) {
          best = it->row;
          bestQ = q;
          break;
        }
      }
    }
    if (best == rows.size()) {
      rows[a].owner = DirCandidate::kNoFileSystem;
      continue;
    }
    const std::uint32_t spc = kSpcValues[bestQ];
    const std::uint64_t c0 = *cluster0Of(ra, spc);
    const std::uint32_t number = found.append(derived(spc, c0, wanted));
    std::uint32_t largest = 0;
    // Every unassigned row in the run is claimed, A included; rows before A are already claimed or
    // marked, so none of them joins.
    auto [it, end] = range(bestQ, c0);
    for (; it != end; ++it) {
      DirCandidate& d = rows[it->row];
      if (!unassigned(d)) continue;
      assign(d, number, c0);
      largest = std::max(largest, d.self);
    }
    finishDerived(found.rows()[number - 1], largest, wanted);
    progress.progress(a + 1, total, found.size());
  }
  progress.progress(total, total, found.size());
}

void deriveFileSystemsStraightforward(DirCandidateTable& dirs, FatKind wanted,
                                      FoundFileSystemTable& found) {
  auto& rows = dirs.rows();
  for (std::size_t a = 0; a < rows.size(); ++a) {
    if (!unassigned(rows[a])) continue;
    std::optional<std::uint32_t> spc;
    for (std::size_t b = a + 1; b < rows.size() && !spc; ++b) {
      if (unassigned(rows[b])) spc = pairSpc(rows[a], rows[b]);
    }
    if (!spc) {
      rows[a].owner = DirCandidate::kNoFileSystem;
      continue;
    }
    const std::uint64_t c0 = *cluster0Of(rows[a], *spc);
    const std::uint32_t number = found.append(derived(*spc, c0, wanted));
    std::uint32_t largest = 0;
    // Scans the whole table, earlier rows too; by now they are all claimed or marked, so only A
    // and later rows can join.
    for (auto& d : rows) {
      if (!unassigned(d)) continue;
      const auto dc0 = cluster0Of(d, *spc);
      if (dc0 && *dc0 == c0) {
        assign(d, number, c0);
        largest = std::max(largest, d.self);
      }
    }
    finishDerived(found.rows()[number - 1], largest, wanted);
  }
}

}  // namespace quendrix::deepsearch
