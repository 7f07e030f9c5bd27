#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <string_view>
#include <utility>
#include <vector>

#include "carving/ends/format_ends.hpp"
#include "storage/little_endian.hpp"

namespace quendrix::carving {
namespace {

constexpr std::array<std::uint8_t, 8> kMagic = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
constexpr std::uint32_t kFreeSector = 0xFFFFFFFFu;
constexpr std::size_t kHeaderFatSlots = 109;  // FAT sector numbers held by the header itself
// Files up to 4 GiB: a sector number beyond that bound is not believed.
constexpr std::uint64_t kMaxBytes = std::uint64_t{1} << 32;

// OLE2 compound files (DOC, XLS, PPT, MSG): the header gives the sector size and the FAT
// sectors; the file ends after the highest sector the FAT marks as used. The FAT sectors are
// read as they stream past, and directory entries on the way (up to the end) name the streams
// that tell the family's members apart. Files whose FAT needs more than the header's 109 FAT
// sectors (several MiB with 512-byte sectors) name the rest in a chain of DIFAT sectors, read
// as they pass too; the chain must run forward through the file.
class Ole2End final : public EndFinder {
 public:
  EndState feed(std::span<const std::byte> bytes) override {
    std::size_t at = 0;
    while (at < bytes.size()) {
      const std::size_t want = sector_.size() - have_;
      const std::size_t n = std::min(want, bytes.size() - at);
      std::memcpy(sector_.data() + have_, bytes.data() + at, n);
      have_ += n;
      at += n;
      if (have_ < sector_.size()) break;
      have_ = 0;
      const EndState s = header_ ? sector() : header();
      if (s != EndState::Reading) return s;
    }
    return EndState::Reading;
  }

  std::string_view trueType() const override {
    if (msg_) return "msg";
    if (word_) return "doc";
    if (powerPoint_) return "ppt";
    if (excel_) return "xls";
    return "doc";  // one file for a compound file of another kind
  }

 private:
  EndState header() {
    header_ = true;
    const std::span<const std::byte> h(sector_);
    if (std::memcmp(h.data(), kMagic.data(), kMagic.size()) != 0) {
      return EndState::Unknown;  // an early (beta) header: laid out otherwise
    }
    const auto major = storage::u16Or0(h, 26);
    const auto shift = storage::u16Or0(h, 30);
    if (storage::u16Or0(h, 28) != 0xFFFE) return EndState::Invalid;
    if (!((major == 3 && shift == 9) || (major == 4 && shift == 12))) return EndState::Invalid;
    if (storage::u16Or0(h, 32) != 6) return EndState::Invalid;
    const std::uint32_t fatCount = storage::u32Or0(h, 44);
    if (fatCount == 0) return EndState::Invalid;
    sectorSize_ = std::size_t{1} << shift;
    const std::uint64_t maxSectors = kMaxBytes / sectorSize_ - 1;
    if (fatCount > maxSectors / (sectorSize_ / 4) + 1) return EndState::Invalid;
    fatCount_ = fatCount;
    // FAT sectors past the first 109 are named in the DIFAT sectors, a chain from the header.
    difatLeft_ = storage::u32Or0(h, 72);
    nextDifat_ = storage::u32Or0(h, 68);
    const std::uint64_t perDifat = sectorSize_ / 4 - 1;
    const std::uint64_t difatNeeded =
        fatCount > kHeaderFatSlots ? (fatCount - kHeaderFatSlots + perDifat - 1) / perDifat : 0;
    if (difatLeft_ < difatNeeded) return EndState::Invalid;
    difatLeft_ = difatNeeded;  // spare DIFAT sectors name no FAT sector
    if (difatNeeded > 0 && nextDifat_ >= maxSectors) return EndState::Invalid;
    // Where the DIFAT is used, FAT sectors may be named after they passed: every sector's use
    // of its slots is kept (two bytes a sector), so that a FAT sector named late still counts.
    keepSlots_ = difatLeft_ > 0;
    for (std::uint32_t k = 0; k < std::min<std::uint32_t>(fatCount, kHeaderFatSlots); ++k) {
      const std::uint32_t n = storage::u32Or0(h, 76 + 4 * std::size_t{k});
      if (n >= maxSectors) return EndState::Invalid;
      addFat(n, k);
    }
    // A version 4 header fills a whole 4096-byte sector: the rest of it is read as sector -1.
    sector_.assign(sectorSize_, std::byte{0});
    if (sectorSize_ > 512) {
      have_ = 512;
      // Sector numbering starts after the header's sector, so that one is skipped: it holds
      // no FAT and no directory.
      skipHeaderRest_ = true;
    }
    return EndState::Reading;
  }

  // FAT sector `number` holds FAT entries from place * (sector size / 4) on.
  void addFat(std::uint32_t number, std::uint32_t place) {
    if (number < next_) {
      // Already read: its slot use was kept (the DIFAT case) or the walk cannot count it.
      if (number < slotsUsed_.size()) {
        useFat(place, slotsUsed_[number]);
      } else {
        lost_ = true;
      }
      return;
    }
    auto [it, added] = fat_.emplace(number, place);
    // The same sector named twice counts where it is named first.
    if (!added) {
      it->second = std::min(it->second, place);
      ++fatsDone_;
    }
  }

  void useFat(std::uint64_t place, std::uint64_t slots) {
    if (slots > 0) highest_ = std::max(highest_, place * (sectorSize_ / 4) + slots);
    ++fatsDone_;
  }

  EndState sector() {
    if (skipHeaderRest_) {
      skipHeaderRest_ = false;
      return EndState::Reading;
    }
    const std::uint64_t number = next_++;
    const std::uint64_t read = (number + 2) * sectorSize_;  // the bytes read so far
    const std::span<const std::byte> s(sector_);
    // One past the last slot of this sector in use, were it a FAT sector.
    std::uint16_t slots = 0;
    for (std::size_t j = sectorSize_ / 4; j > 0; --j) {
      if (storage::u32Or0(s, 4 * (j - 1)) != kFreeSector) {
        slots = static_cast<std::uint16_t>(j);
        break;
      }
    }
    if (keepSlots_) slotsUsed_.push_back(slots);
    if (difatLeft_ > 0 && number == nextDifat_) {
      if (!difatSector(s, number)) return EndState::Unknown;
    } else if (auto it = fat_.find(static_cast<std::uint32_t>(number)); it != fat_.end()) {
      useFat(it->second, slots);
      fat_.erase(it);
    } else {
      directoryEntries(s);
    }
    if (lost_) return EndState::Unknown;
    if (fatsDone_ == fatCount_ && difatLeft_ == 0 && !ended_) {
      ended_ = true;
      end_ = (highest_ + 1) * sectorSize_;        // the header's sector, then the sectors in use
      if (end_ < read) return EndState::Unknown;  // a FAT sector not in use
    }
    // The sectors up to the end are read too: the directory may lie after the FAT.
    if (ended_ && read == end_) return EndState::Found;
    return EndState::Reading;
  }

  // A DIFAT sector: FAT sector numbers for the places after those already named, and the
  // number of the next DIFAT sector in its last slot. False when the chain cannot be followed.
  bool difatSector(std::span<const std::byte> s, std::uint64_t number) {
    const std::size_t perDifat = sectorSize_ / 4 - 1;
    const std::uint64_t maxSectors = kMaxBytes / sectorSize_ - 1;
    for (std::size_t i = 0; i < perDifat && difatPlace_ < fatCount_; ++i, ++difatPlace_) {
      const std::uint32_t n = storage::u32Or0(s, 4 * i);
      if (n >= maxSectors) return false;
      addFat(n, difatPlace_);
    }
    --difatLeft_;
    nextDifat_ = storage::u32Or0(s, 4 * perDifat);
    // The chain must lead on through the file; one that turns back cannot be read here.
    return difatLeft_ == 0 || (nextDifat_ > number && nextDifat_ < maxSectors);
  }

  // Stream entries of a directory sector: a UTF-16 name of at most 31 characters, its
  // length in bytes (with the terminating zero) at byte 64, and the type 2 at byte 66.
  void directoryEntries(std::span<const std::byte> s) {
    for (std::size_t e = 0; e + 128 <= s.size(); e += 128) {
      const auto length = storage::u16Or0(s, e + 64);
      const auto type = storage::u8Or0(s, e + 66);
      if (type != 2 || length < 4 || length > 64 || length % 2 != 0) continue;
      if (storage::u16Or0(s, e + length - 2) != 0) continue;
      std::array<char, 32> name{};
      const std::size_t chars = length / 2 - 1;
      bool plain = true;
      for (std::size_t i = 0; i < chars; ++i) {
        const auto c = storage::u16Or0(s, e + 2 * i);
        if (c < 0x20 || c > 0x7E) plain = false;
        name[i] = static_cast<char>(c & 0x7F);
      }
      if (!plain) continue;
      const std::string_view n(name.data(), chars);
      if (n == "WordDocument") word_ = true;
      if (n == "Workbook" || n == "Book") excel_ = true;
      if (n == "PowerPoint Document") powerPoint_ = true;
      if (n.starts_with("__substg1.0_")) msg_ = true;
    }
  }

  std::vector<std::byte> sector_ = std::vector<std::byte>(512);
  std::size_t have_ = 0;
  bool header_ = false;
  bool skipHeaderRest_ = false;
  std::size_t sectorSize_ = 512;
  std::uint64_t fatCount_ = 0;
  // FAT sectors still ahead, by sector number, each with its place in the FAT.
  std::map<std::uint32_t, std::uint32_t> fat_;
  std::uint64_t fatsDone_ = 0;  // FAT places counted
  std::uint64_t difatLeft_ = 0;
  std::uint64_t nextDifat_ = 0;
  std::uint32_t difatPlace_ = kHeaderFatSlots;  // the FAT place the next DIFAT slot names
  bool keepSlots_ = false;
  std::vector<std::uint16_t> slotsUsed_;  // by sector number, while the DIFAT is followed
  bool lost_ = false;                     // a FAT sector was named after it passed unkept
  bool ended_ = false;
  std::uint64_t next_ = 0;     // the number of the sector read next
  std::uint64_t highest_ = 0;  // one past the highest sector in use
  bool word_ = false;
  bool excel_ = false;
  bool powerPoint_ = false;
  bool msg_ = false;
};

}  // namespace

std::unique_ptr<EndFinder> makeOle2End() {
  return std::make_unique<Ole2End>();
}

}  // namespace quendrix::carving
