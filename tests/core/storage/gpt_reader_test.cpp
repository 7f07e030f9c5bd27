#include "storage/gpt_reader.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "storage/crc32.hpp"
#include "storage/partition_listing.hpp"
#include "support/patched_image.hpp"
#include "support/reporters.hpp"
#include "support/require_fixture.hpp"
#include "support/test_paths.hpp"

namespace quendrix::storage {
namespace {

constexpr std::uint64_t kPrimaryHeader = 512;

std::filesystem::path gptFixture() {
  return test::partitionFixture("gpt.img");
}

// The GPT of gpt.img as bytes that a case edits (headers, arrays, CRCs), laid over the
// fixture afterwards.
class GptBytes {
 public:
  explicit GptBytes(const std::filesystem::path& image) : size_(std::filesystem::file_size(image)) {
    std::ifstream in(image, std::ios::binary);
    head_.resize(128 * 512);
    in.read(head_.data(), static_cast<std::streamsize>(head_.size()));
    tail_.resize(33 * 512);
    in.seekg(static_cast<std::streamoff>(size_ - tail_.size()));
    in.read(tail_.data(), static_cast<std::streamsize>(tail_.size()));
  }

  std::uint64_t backupHeader() const { return size_ - 512; }

  std::uint64_t get(std::uint64_t at, int width) const {
    std::uint64_t v = 0;
    for (int i = 0; i < width; ++i)
      v |= std::uint64_t{static_cast<std::uint8_t>(byteAt(at + i))} << (8 * i);
    return v;
  }
  GptBytes& set(std::uint64_t at, std::uint64_t v, int width) {
    for (int i = 0; i < width; ++i) byteAt(at + i) = static_cast<char>(v >> (8 * i));
    return *this;
  }
  // Entry i of the array the header at headerAt points to.
  std::uint64_t entry(std::uint64_t headerAt, std::uint32_t i) const {
    return get(headerAt + 72, 8) * 512 + std::uint64_t{i} * get(headerAt + 84, 4);
  }
  // Recomputes the array CRC and then the header CRC of the header at headerAt.
  GptBytes& reseal(std::uint64_t headerAt) {
    const std::uint64_t array = get(headerAt + 72, 8) * 512;
    const std::uint64_t bytes = get(headerAt + 80, 4) * get(headerAt + 84, 4);
    if (holds(array, bytes)) set(headerAt + 88, crcOf(array, bytes), 4);
    set(headerAt + 16, 0, 4);
    set(headerAt + 16, crcOf(headerAt, get(headerAt + 12, 4)), 4);
    return *this;
  }
  // Copies n bytes from one place of the GPT area to another.
  GptBytes& copy(std::uint64_t from, std::uint64_t to, std::uint64_t n) {
    std::string tmp;
    for (std::uint64_t i = 0; i < n; ++i) tmp += byteAt(from + i);
    for (std::uint64_t i = 0; i < n; ++i) byteAt(to + i) = tmp[i];
    return *this;
  }

  void layOver(test::PatchedImage& image) const {
    image.bytes(0, head_);
    image.bytes(size_ - tail_.size(), tail_);
  }

 private:
  bool holds(std::uint64_t at, std::uint64_t n) const {
    return at + n <= head_.size() || (at >= size_ - tail_.size() && at + n <= size_);
  }
  char& byteAt(std::uint64_t at) {
    return at < head_.size() ? head_[at] : tail_.at(at - (size_ - tail_.size()));
  }
  char byteAt(std::uint64_t at) const { return const_cast<GptBytes*>(this)->byteAt(at); }
  std::uint32_t crcOf(std::uint64_t at, std::uint64_t n) const {
    std::string bytes;
    for (std::uint64_t i = 0; i < n; ++i) bytes += byteAt(at + i);
    return crc32(std::as_bytes(std::span(bytes)));
  }

  std::uint64_t size_;
  std::string head_, tail_;
};

struct Listed {
  std::string type;
  SectorNumber start;
  SectorNumber end;
  bool operator==(const Listed&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Listed& p) {
  return os << p.type << " " << p.start << ".." << p.end;
}

// gpt.img: entry 0 Microsoft reserved, 1 FAT16, 2 NTFS, 3 empty (the end of the listing),
// 4 FAT32 at 77824 (40 MiB).
const Listed kFat16{"FAT16", 10240, 43008};
const Listed kNtfs{"NTFS", 43008, 75776};
const Listed kFat32{"FAT32", 77824, 77824 + 81920};

struct GptCase {
  std::string name;
  std::function<void(GptBytes&)> edit;
  std::optional<bool> fromBackup;  // nullopt: no usable GPT
  std::vector<Listed> listed;
};

void PrintTo(const GptCase& c, std::ostream* os) {
  *os << c.name;
}

// Makes entry 3 (the empty one) describe first..last with a basic-data type, in both arrays.
std::function<void(GptBytes&)> entry3(std::uint64_t first, std::uint64_t last) {
  return [first, last](GptBytes& g) {
    for (std::uint64_t header : {kPrimaryHeader, g.backupHeader()}) {
      g.copy(g.entry(header, 4), g.entry(header, 3), 128);  // type and GUIDs of entry 4
      g.set(g.entry(header, 3) + 32, first, 8).set(g.entry(header, 3) + 40, last, 8);
      g.reseal(header);
    }
  };
}

std::vector<GptCase> gptCases() {
  const std::uint64_t maxLba = ~std::uint64_t{0};
  return {
      {"IntactPrimary", {}, false, {kFat16, kNtfs}},
      {"BadPrimaryHeaderCrcReadFromBackup",
       [](GptBytes& g) { g.set(kPrimaryHeader + 56, 0xDEAD, 2); },
       true,
       {kFat16, kNtfs}},
      {"BadPrimaryArrayCrcReadFromBackup",
       [](GptBytes& g) { g.set(g.entry(kPrimaryHeader, 1) + 32, 12345, 8); },
       true,
       {kFat16, kNtfs}},
      // Header and array at the start wiped: the protective entry still leads to the GPT,
      // and the backup lists what the primary held.
      {"PrimaryWipedReadFromBackup",
       [](GptBytes& g) {
         for (std::uint64_t at = 512; at < 34 * 512; at += 8) g.set(at, 0, 8);
       },
       true,
       {kFat16, kNtfs}},
      {"PrimarySignatureGoneReadFromBackup",
       [](GptBytes& g) { g.set(kPrimaryHeader, 0, 8); },
       true,
       {kFat16, kNtfs}},
      // The header says the array now lies at sector 40, and the sectors 2 to 33 are wiped.
      {"MovedEntryArray",
       [](GptBytes& g) {
         g.copy(2 * 512, 40 * 512, 32 * 512);
         for (std::uint64_t at = 2 * 512; at < 34 * 512; at += 8) g.set(at, 0, 8);
         g.set(kPrimaryHeader + 72, 40, 8).reseal(kPrimaryHeader);
         g.set(g.backupHeader(), 0, 8);  // no help from the backup
       },
       false,
       {kFat16, kNtfs}},
      {"BothHeadersBad",
       [](GptBytes& g) {
         g.set(kPrimaryHeader + 56, 1, 1);
         g.set(g.backupHeader() + 56, 1, 1);
       },
       std::nullopt,
       {}},
      {"ArrayOverTheHeaderRefused",
       [](GptBytes& g) {
         g.set(kPrimaryHeader + 72, 1, 8).reseal(kPrimaryHeader);
         g.set(g.backupHeader(), 0, 8);
       },
       std::nullopt,
       {}},
      {"ArrayPastTheDiskRefused",
       [](GptBytes& g) {
         g.set(kPrimaryHeader + 72, 0xFFFFFFFFFFull, 8).reseal(kPrimaryHeader);
         g.set(g.backupHeader(), 0, 8);
       },
       std::nullopt,
       {}},
      {"HugeEntryCountRefused",
       [](GptBytes& g) {
         g.set(kPrimaryHeader + 80, 0xFFFFFFFFu, 4).reseal(kPrimaryHeader);
         g.set(g.backupHeader(), 0, 8);
       },
       std::nullopt,
       {}},
      {"EntrySizeBelow128Refused",
       [](GptBytes& g) {
         g.set(kPrimaryHeader + 84, 64, 4).reseal(kPrimaryHeader);
         g.set(g.backupHeader(), 0, 8);
       },
       std::nullopt,
       {}},
      {"EntrySizeNotAMultipleOf8Refused",
       [](GptBytes& g) {
         g.set(kPrimaryHeader + 84, 132, 4).reseal(kPrimaryHeader);
         g.set(g.backupHeader(), 0, 8);
       },
       std::nullopt,
       {}},
      // Entries of 256 bytes: the second half of each is padding; the array holds the same.
      {"WiderEntriesFollowTheHeader",
       [](GptBytes& g) {
         for (std::uint32_t i = 0; i < 8; ++i) {
           g.copy(g.entry(kPrimaryHeader, i), 20 * 512 + i * 256, 128);
         }
         for (std::uint32_t i = 0; i < 8; ++i) {
           g.copy(20 * 512 + i * 256, 2 * 512 + i * 256, 128);
           for (std::uint64_t k = 128; k < 256; k += 8) g.set(2 * 512 + i * 256 + k, 0x5A5A, 8);
         }
         g.set(kPrimaryHeader + 80, 8, 4).set(kPrimaryHeader + 84, 256, 4).reseal(kPrimaryHeader);
         g.set(g.backupHeader(), 0, 8);
       },
       false,
       {kFat16, kNtfs}},
      // An entry whose end would wrap through "last + 1", and one whose first LBA lies past
      // its last, are passed over; the listing goes on behind them.
      {"EntryEndingAtTheLastLbaNotListed", entry3(77824, maxLba), false, {kFat16, kNtfs, kFat32}},
      {"InvertedEntryNotListed", entry3(77824, 100), false, {kFat16, kNtfs, kFat32}},
      {"ProperEntryListed", entry3(77824, 77824 + 81919), false, {kFat16, kNtfs, kFat32, kFat32}},
  };
}

class GptReading : public ::testing::TestWithParam<GptCase> {};

TEST_P(GptReading, HeaderDecidesWhereListingRulesDecideWhat) {
  const auto& c = GetParam();
  QUENDRIX_REQUIRE_FIXTURE(gptFixture());
  GptBytes bytes(gptFixture());
  if (c.edit) c.edit(bytes);
  test::PatchedImage image(gptFixture());
  bytes.layOver(image);
  const std::uint64_t total = image.size() / 512;

  Volume disk(std::shared_ptr<RawDevice>(image.open("gpt")), 0, total);
  const auto gpt = readGpt(disk);
  ASSERT_EQ(gpt.has_value(), c.fromBackup.has_value());
  if (gpt) {
    EXPECT_EQ(gpt->fromBackup, *c.fromBackup);
    EXPECT_EQ(gpt->header.currentLba, *c.fromBackup ? total - 1 : 1);
  }
  test::FailingReporter reporter;
  const auto listing = listPartitions(image, {"gpt", 0, total, {}}, reporter);
  std::vector<Listed> got;
  for (const auto& p : listing.table.entries()) got.push_back({p.typeName, p.start, p.end});
  EXPECT_EQ(got, c.listed);
}

INSTANTIATE_TEST_SUITE_P(Cases, GptReading, ::testing::ValuesIn(gptCases()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace quendrix::storage
