#include "deepsearch/known_file_systems.hpp"

#include <algorithm>

namespace quendrix::deepsearch {
namespace {

// The type and the first 512 bytes of the boot sector; a shorter one is padded with zeros.
std::string keyOf(storage::FileSystemKind kind, std::span<const std::byte> boot) {
  std::string key(1 + storage::kSectorSize, '\0');
  key[0] = static_cast<char>(kind);
  const std::size_t n = std::min<std::size_t>(boot.size(), storage::kSectorSize);
  for (std::size_t i = 0; i < n; ++i) key[1 + i] = static_cast<char>(boot[i]);
  return key;
}

}  // namespace

void KnownFileSystems::add(const BootSectorCandidate& known, std::span<const std::byte> boot) {
  starts_.emplace(known.kind, known.start);
  if (known.end <= known.start) return;  // (start, end] holds no sector
  auto& ranges = ranges_[keyOf(known.kind, boot)];
  storage::SectorNumber from = known.start;
  storage::SectorNumber to = known.end;
  auto it = ranges.upper_bound(from);
  if (it != ranges.begin()) {
    auto before = std::prev(it);
    if (before->second >= from) {  // overlaps or touches the new range
      from = before->first;
      to = std::max(to, before->second);
      ranges.erase(before);
    }
  }
  while (it != ranges.end() && it->first <= to) {
    to = std::max(to, it->second);
    it = ranges.erase(it);
  }
  ranges.emplace(from, to);
}

bool KnownFileSystems::covers(const BootSectorCandidate& c, std::span<const std::byte> boot) const {
  if (starts_.contains({c.kind, c.start})) return true;
  if (boot.size() < storage::kSectorSize) return false;
  const auto found = ranges_.find(keyOf(c.kind, boot));
  if (found == ranges_.end()) return false;
  // The last range that starts before the candidate; it covers it when it reaches it.
  auto it = found->second.lower_bound(c.start);
  if (it == found->second.begin()) return false;
  return c.start <= std::prev(it)->second;
}

}  // namespace quendrix::deepsearch
