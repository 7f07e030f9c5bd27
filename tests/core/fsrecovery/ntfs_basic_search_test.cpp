/*
 * Runs the NTFS Basic Search over a fixture image and over public test images, then checks the
 * rebuilt folder tree and the file rows listed for each folder. Scan bundles one run: its
 * constructor hands a BasicSearchRequest for a sector range to BasicSearch, which fills a
 * RecoveredItemModel, and only then builds an NtfsListing over that model for the lookups. Many
 * tests first scan an untouched PatchedImage to learn where a record or attribute lies, then patch
 * those bytes in a second image and scan again. CountingOpener wraps a real opener to count device
 * reads, and a fixed clock keeps the scan's dates stable.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "fsrecovery/basic_search.hpp"
#include "fsrecovery/ntfs_directory_scan.hpp"
#include "fsrecovery/ntfs_listing.hpp"
#include "fsrecovery/ntfs_record.hpp"
#include "fsrecovery/ntfs_volume.hpp"
#include "fsrecovery/special_folders.hpp"
#include "fsrecovery/tree_text.hpp"
#include "support/failing_device.hpp"
#include "support/patched_image.hpp"
#include "support/require_fixture.hpp"
#include "support/test_paths.hpp"

namespace quendrix::fsrecovery {
namespace {

class FixedClock final : public LocalClock {
 public:
  // Always the same moment, so anything the scan derives from the clock is the same in every run.
  LocalDateTime now() const override { return {2026, 12, 5, 10, 20, 44}; }
};

// Keeps each reported detail; tests expect the list to stay empty on a good or merely damaged
// image.
class CountingReporter final : public diagnostics::ErrorReporter {
 public:
  void report(const diagnostics::ErrorIdentity&, const std::string& detail) override {
    faults.push_back(detail);
  }
  std::vector<std::string> faults;
};

// Counts the reads that reach the device and the largest of them.
class CountingOpener final : public storage::RawDeviceOpener {
 public:
  explicit CountingOpener(storage::RawDeviceOpener& inner) : inner_(inner) {}
  // Counts each open, even one whose device fails to open; on success the device is wrapped so its
  // reads are counted here.
  std::unique_ptr<storage::RawDevice> open(std::string_view path) override {
    ++opens;
    auto device = inner_.open(path);
    if (!device) return nullptr;
    return std::make_unique<Device>(std::move(device), *this);
  }
  int opens = 0;
  std::uint64_t reads = 0;
  std::size_t largest = 0;

 private:
  class Device final : public storage::RawDevice {
   public:
    // Keeps a reference to its opener, so the opener must outlive every device it hands out.
    Device(std::unique_ptr<storage::RawDevice> inner, CountingOpener& owner)
        : inner_(std::move(inner)), owner_(owner) {}
    std::optional<std::size_t> readAt(std::uint64_t offset, std::span<std::byte> out) override {
      // Counts every call, including reads that then fail, and records the largest buffer asked
      // for.
      ++owner_.reads;
      owner_.largest = std::max(owner_.largest, out.size());
      return inner_->readAt(offset, out);
    }
    std::optional<std::uint64_t> sizeBytes() const override { return inner_->sizeBytes(); }

   private:
    std::unique_ptr<storage::RawDevice> inner_;
    CountingOpener& owner_;
  };
  storage::RawDeviceOpener& inner_;
};

struct Scan {
  RecoveredItemModel model;
  DirNameCounter dirNames;
  FixedClock clock;
  CountingReporter reporter;
  BasicSearchOutcome outcome;
  std::unique_ptr<NtfsListing> listing;
  bool offered = false;

  // The search runs entirely in the constructor; first and count give the sector range to scan,
  // and stop can end it early.
  Scan(storage::RawDeviceOpener& opener, std::uint64_t first, std::uint64_t count,
       std::stop_token stop = {}) {
    BasicSearch search(opener, model, dirNames, clock, reporter);
    NullProgressSink progress;
    BasicSearchRequest request{"image", first, count, "NTFS"};
    // Records that the search asked to offer a partition search, which happens when no boot sector
    // can be read.
    request.offerPartitionSearch = [this] { offered = true; };
    outcome = search.run(request, progress, stop);
    // Built after the run, so the listing sees the finished model.
    listing = std::make_unique<NtfsListing>(model, clock);
  }
  std::string tree() const { return treeText(model.tree()); }
  ItemId item(const std::string& path) const { return model.tree().findByPath(path); }
  std::vector<FileListRow> rows(const std::string& path) { return listing->populate(item(path)); }
  std::vector<FileListRow> files(const std::string& path) {
    auto all = rows(path);
    // Rows that point at a tree item are subfolders; removing them leaves only the files.
    std::erase_if(all, [](const auto& r) { return r.treeItem != kNoItem; });
    return all;
  }
  // The pointer refers to a static vector shared by every Scan, so each call to file() makes the
  // pointer from the previous call invalid.
  const FileListRow* file(const std::string& path, const std::string& name) {
    static std::vector<FileListRow> keep;
    keep = files(path);
    auto it = std::find_if(keep.begin(), keep.end(), [&](const auto& r) { return r.name == name; });
    return it == keep.end() ? nullptr : &*it;
  }
  // Every folder's listing, as text: the whole visible result of a scan.
  std::string everything() {
    std::string text = tree();
    // Walking from kNoItem with Descend visits every folder of the tree, so the text covers the
    // tree plus each folder's rows with sizes, dates, parent and record numbers, and deleted
    // flags.
    model.tree().walk(kNoItem, [&](ItemId item, int) {
      for (const auto& r : listing->populate(item)) {
        text += r.name + "|" + r.type + "|" + std::to_string(r.size) + "|" + r.date + "|" + r.time +
                "|" + std::to_string(r.parentCluster) + "|" + std::to_string(r.record.value_or(0)) +
                (r.deleted ? "|d" : "") + "\n";
      }
      return WalkStep::Descend;
    });
    return text;
  }
};

std::vector<std::string> names(const std::vector<FileListRow>& rows) {
  std::vector<std::string> out;
  for (const auto& r : rows) out.push_back(r.name);
  return out;
}

std::filesystem::path treeImage() {
  return test::fixtureDir() / "ntfs" / "tree.img";
}

// Skips the test when a marker file says the NTFS fixture could not be filled, and otherwise
// requires the image to exist.
#define REQUIRE_NTFS_TREE()                                                          \
  do {                                                                               \
    if (std::filesystem::exists(test::fixtureDir() / "ntfs" / "fuse-unavailable")) { \
      GTEST_SKIP() << "FUSE cannot mount here: no filled NTFS fixture";              \
    }                                                                                \
    QUENDRIX_REQUIRE_FIXTURE(treeImage());                                           \
  } while (0)

// Size of the image in 512-byte sectors, used as the sector count to scan the whole file.
std::uint64_t sectorsOf(const std::filesystem::path& p) {
  return std::filesystem::file_size(p) / 512;
}

// The bytes of a file in the image.
std::vector<std::byte> readImage(const std::filesystem::path& p, std::uint64_t offset,
                                 std::size_t n) {
  std::ifstream in(p, std::ios::binary);
  in.seekg(static_cast<std::streamoff>(offset));
  std::vector<std::byte> out(n);
  in.read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(n));
  return out;
}

// The byte offset in the image of the first $FILE_NAME content of the record at a sector.
std::uint64_t fileNameContentAt(const std::filesystem::path& image, std::uint64_t sector) {
  // Records here are 1024 bytes, and the fixup is applied so the attributes read correctly; it
  // does not move any byte, so offsets found in the copy hold in the image.
  auto record = readImage(image, sector * 512, 1024);
  applyFixup(record);
  std::uint64_t at = 0;
  forEachAttribute(record, [&](const NtfsAttribute& a) {
    if (a.type != kAttrFileName || !a.content) return true;
    // The content's place in the record copy plus the record's place in the image. If no
    // $FILE_NAME with content is found the result stays 0, which callers assert against.
    at = sector * 512 + static_cast<std::uint64_t>(a.content->data() - record.data());
    return false;
  });
  return at;
}

const char* const kExpectedTree =
    "Root\n"
    "  QVX_Miscellaneous\n"
    "  $Extend\n"
    "  docs\n"
    "    sub\n"
    "  photos\n"
    "  dosdir\n"
    "  notdirchild\n"
    "  container [deleted]\n"
    "    moved [deleted]\n";

TEST(NtfsBasicSearch, RebuildsTheTreeAndListsFiles) {
  REQUIRE_NTFS_TREE();
  test::PatchedImage image(treeImage());
  Scan scan(image, 0, sectorsOf(treeImage()));
  ASSERT_EQ(scan.outcome.result, BasicSearchOutcome::Result::Completed) << scan.outcome.message;
  EXPECT_EQ(scan.tree(), kExpectedTree);
  EXPECT_EQ(scan.outcome.params.fileSystemType, "NTFS");
  // Record size is given in sectors: two sectors of 512 bytes for 1 KiB records.
  EXPECT_EQ(scan.outcome.params.mftRecordSize, 2u);
  EXPECT_EQ(scan.outcome.mftFragments, 1u);
  EXPECT_TRUE(scan.reporter.faults.empty());

  EXPECT_EQ(names(scan.rows("Root/docs")),
            (std::vector<std::string>{"sub", "a.txt", "report.pdf", "old.txt"}));
  const auto* report = scan.file("Root/docs", "report.pdf");
  ASSERT_NE(report, nullptr);
  EXPECT_EQ(report->type, "PDF file");
  EXPECT_EQ(report->size, 5000u);
  EXPECT_FALSE(report->deleted);
  ASSERT_TRUE(report->record.has_value());
  // Records are two sectors long, so record n starts 2 * n sectors past the MFT start.
  EXPECT_EQ(report->selfCluster, scan.outcome.params.mftStart + 2 * *report->record);
  // The parent cluster of a file row is the self number of the folder it is listed in.
  EXPECT_EQ(report->parentCluster,
            scan.model.findNode(scan.model.tree().node(scan.item("Root/docs"))->self)->self);
  EXPECT_TRUE(scan.file("Root/docs", "old.txt")->deleted);
  EXPECT_EQ(scan.file("Root/photos", "p1.jpg")->size, 20000u);
  EXPECT_EQ(scan.file("Root/docs/sub", "b.jpg")->type, "Image File");
  // Root lists the files whose parent is record 5, system files included.
  const auto root = names(scan.files("Root"));
  for (const char* name : {"readme.txt", "mftcopy.bin", "$MFT", "$Bitmap"}) {
    EXPECT_NE(std::find(root.begin(), root.end(), name), root.end()) << name;
  }
  EXPECT_EQ(names(scan.files("Root/container/moved")), std::vector<std::string>{"deep.txt"});
  EXPECT_TRUE(scan.file("Root/container/moved", "deep.txt")->deleted);
  // "QVX_Miscellaneous" has no files of its own.
  EXPECT_TRUE(scan.files("Root/QVX_Miscellaneous").empty());
}

TEST(NtfsBasicSearch, DeletedFolderIsFlaggedWhetherPlacedAtOnceOrAfterSorting) {
  REQUIRE_NTFS_TREE();
  test::PatchedImage image(treeImage());
  Scan scan(image, 0, sectorsOf(treeImage()));
  const FolderNode* container = scan.model.tree().node(scan.item("Root/container"));
  const FolderNode* moved = scan.model.tree().node(scan.item("Root/container/moved"));
  ASSERT_NE(container, nullptr);
  ASSERT_NE(moved, nullptr);
  // "moved" has the lower record number: it was pending until its parent turned up.
  EXPECT_LT(moved->self, container->self);
  EXPECT_TRUE(container->deleted);
  EXPECT_TRUE(moved->deleted);
  // The folder placed after sorting keeps its date.
  EXPECT_NE(moved->date, 0u);
}

TEST(NtfsBasicSearch, DamagedPrimaryBootSectorIsReadFromTheBackup) {
  REQUIRE_NTFS_TREE();
  test::PatchedImage image(treeImage());
  // Zeroes the first sector so only the backup boot sector is left to read.
  image.bytes(0, std::string(512, '\0'));
  Scan scan(image, 0, sectorsOf(treeImage()));
  ASSERT_EQ(scan.outcome.result, BasicSearchOutcome::Result::Completed) << scan.outcome.message;
  EXPECT_EQ(scan.tree(), kExpectedTree);
  // With the backup readable, no partition search is offered.
  EXPECT_FALSE(scan.offered);

  // Both gone: the partition search is offered and the scan fails.
  image.bytes((sectorsOf(treeImage()) - 1) * 512, std::string(512, '\0'));
  Scan none(image, 0, sectorsOf(treeImage()));
  EXPECT_EQ(none.outcome.result, BasicSearchOutcome::Result::Failed);
  EXPECT_TRUE(none.offered);
}

TEST(NtfsBasicSearch, MftStartWithoutFileRecordFallsBackToTheMirror) {
  REQUIRE_NTFS_TREE();
  test::PatchedImage plain(treeImage());
  Scan first(plain, 0, sectorsOf(treeImage()));
  test::PatchedImage image(treeImage());
  // Overwrites the start of record 0 at the MFT's first sector, so that record no longer begins
  // with a valid file record header.
  image.bytes(first.outcome.params.mftStart * 512, "XXXX");
  Scan scan(image, 0, sectorsOf(treeImage()));
  ASSERT_EQ(scan.outcome.result, BasicSearchOutcome::Result::Completed) << scan.outcome.message;
  // The scan reports an MFT start of 0 and reads the records from the mirror instead.
  EXPECT_EQ(scan.outcome.params.mftStart, 0u);
  EXPECT_NE(scan.outcome.params.mftMirrorStart, 0u);
  // The mirror's record 0 still maps the MFT; only record 0 itself is lost.
  EXPECT_EQ(scan.tree(), kExpectedTree);
}

TEST(NtfsBasicSearch, DirectoryWithOnlyADosName) {
  REQUIRE_NTFS_TREE();
  test::PatchedImage plain(treeImage());
  Scan first(plain, 0, sectorsOf(treeImage()));
  const auto self = first.model.tree().node(first.item("Root/dosdir"))->self;
  // The record's first sector: MFT start plus two sectors per record number.
  const auto sector = first.outcome.params.mftStart + 2 * std::uint64_t{self};
  const auto content = fileNameContentAt(treeImage(), sector);
  ASSERT_NE(content, 0u);
  test::PatchedImage image(treeImage());
  image.u8(content + 0x41, 2);  // its only name is now a DOS name
  // Writes DOSDIR as two-byte characters over the name, in place of the folder's only name.
  image.bytes(content + 0x42, std::string("D\0O\0S\0D\0I\0R\0", 12));
  Scan scan(image, 0, sectorsOf(treeImage()));
  EXPECT_NE(scan.item("Root/DOSDIR"), kNoItem) << scan.tree();
  // The folder still keeps its file, now under the DOS name.
  EXPECT_EQ(names(scan.files("Root/DOSDIR")), std::vector<std::string>{"inner.txt"});
}

TEST(NtfsBasicSearch, DirectoryWhoseParentIsAFileGoesToMiscellaneous) {
  REQUIRE_NTFS_TREE();
  test::PatchedImage plain(treeImage());
  Scan first(plain, 0, sectorsOf(treeImage()));
  const auto self = first.model.tree().node(first.item("Root/notdirchild"))->self;
  const auto readme = first.file("Root", "readme.txt");
  ASSERT_NE(readme, nullptr);
  const auto content =
      fileNameContentAt(treeImage(), first.outcome.params.mftStart + 2 * std::uint64_t{self});
  ASSERT_NE(content, 0u);
  test::PatchedImage image(treeImage());
  // Writes readme.txt's record number into the first four bytes of the folder's $FILE_NAME
  // content, the parent reference, so the folder names a file as its parent.
  image.u32(content, static_cast<std::uint32_t>(*readme->record));
  Scan scan(image, 0, sectorsOf(treeImage()));
  EXPECT_EQ(scan.item("Root/notdirchild"), kNoItem);
  EXPECT_NE(scan.item("Root/QVX_Miscellaneous/notdirchild"), kNoItem) << scan.tree();
  EXPECT_EQ(names(scan.files("Root/QVX_Miscellaneous/notdirchild")),
            std::vector<std::string>{"child.txt"});
}

TEST(NtfsBasicSearch, MftInSeveralFragmentsGivesTheSameResult) {
  REQUIRE_NTFS_TREE();
  test::PatchedImage plain(treeImage());
  Scan first(plain, 0, sectorsOf(treeImage()));
  const auto& params = first.outcome.params;
  const std::uint64_t spc = params.spc;
  // $MFT's $DATA runs, and where mftcopy.bin (1 MiB of zeros) lies.
  auto record0 = readImage(treeImage(), params.mftStart * 512, 1024);
  applyFixup(record0);
  std::uint64_t runsAt = 0;
  std::vector<DataRun> mftRuns;
  forEachAttribute(record0, [&](const NtfsAttribute& a) {
    if (a.type != kAttrData || !a.nonResident) return true;
    runsAt = params.mftStart * 512 + static_cast<std::uint64_t>(a.runs.data() - record0.data());
    mftRuns = decodeDataRuns(a.runs);
    return false;
  });
  // The test needs an MFT stored in a single run, so that it can split that run in two.
  ASSERT_EQ(mftRuns.size(), 1u);
  const auto* copy = first.file("Root", "mftcopy.bin");
  ASSERT_NE(copy, nullptr);
  // selfCluster is the sector of the file's record, not a cluster of its data.
  auto copyRecord = readImage(treeImage(), copy->selfCluster * 512, 1024);
  applyFixup(copyRecord);
  std::vector<DataRun> copyRuns;
  forEachAttribute(copyRecord, [&](const NtfsAttribute& a) {
    if (a.type == kAttrData && a.nonResident) copyRuns = decodeDataRuns(a.runs);
    // Returning false stops the walk, so the walk ends at the first non-resident $DATA attribute.
    return copyRuns.empty();
  });
  ASSERT_FALSE(copyRuns.empty());
  const DataRun mft = mftRuns[0];
  // Half the MFT's clusters stay in place and the rest move into mftcopy.bin's first run, which
  // must be big enough to take them.
  const std::uint64_t keep = mft.clusters / 2;
  const std::uint64_t moved = mft.clusters - keep;
  ASSERT_GE(copyRuns[0].clusters, moved);
  const std::int64_t delta =
      static_cast<std::int64_t>(copyRuns[0].lcn) - static_cast<std::int64_t>(mft.lcn);
  // These bounds keep each value inside the signed one-byte or two-byte fields of the data runs
  // written below, since a run's offset is read relative to the previous run's start.
  ASSERT_LT(std::abs(delta), 0x7FFF);
  ASSERT_LT(keep, 0x80u);
  ASSERT_LT(moved, 0x80u);
  ASSERT_LT(mft.lcn, 0x80u);

  test::PatchedImage image(treeImage());
  // The second half of the MFT moves into mftcopy.bin's clusters; its old place is zeroed.
  const auto tail = readImage(treeImage(), (mft.lcn + keep) * spc * 512, moved * spc * 512);
  image.bytes(copyRuns[0].lcn * spc * 512,
              std::string(reinterpret_cast<const char*>(tail.data()), tail.size()));
  image.bytes((mft.lcn + keep) * spc * 512, std::string(tail.size(), '\0'));
  const auto u = static_cast<std::uint16_t>(delta);
  // Two runs and an end mark: keep clusters at mft.lcn, then moved clusters at delta from mft.lcn,
  // with delta written low byte first.
  const std::string runs{'\x11',
                         static_cast<char>(keep),
                         static_cast<char>(mft.lcn),
                         '\x21',
                         static_cast<char>(moved),
                         static_cast<char>(u & 0xFF),
                         static_cast<char>(u >> 8),
                         '\0'};
  image.bytes(runsAt, runs);
  Scan scan(image, 0, sectorsOf(treeImage()));
  ASSERT_EQ(scan.outcome.result, BasicSearchOutcome::Result::Completed) << scan.outcome.message;
  EXPECT_EQ(scan.outcome.mftFragments, 2u);
  // The listing of the unpatched scan is the expected result, compared as a whole.
  std::string want = first.everything();
  // mftcopy.bin's clusters now hold the MFT's tail; nothing listed changes.
  EXPECT_EQ(scan.everything(), want);
}

TEST(NtfsBasicSearch, MftIsReadInLargeBatchesThroughOneOpen) {
  REQUIRE_NTFS_TREE();
  test::PatchedImage image(treeImage());
  CountingOpener counting(image);
  Scan scan(counting, 0, sectorsOf(treeImage()));
  ASSERT_EQ(scan.outcome.result, BasicSearchOutcome::Result::Completed);
  // 84 records of 1 KiB: one read takes them all.
  EXPECT_EQ(counting.opens, 1);
  EXPECT_LT(counting.reads, 20u);
  // At least 84 KiB in one read shows that all 84 records came from a single read.
  EXPECT_GE(counting.largest, std::size_t{84} * 1024);
}

TEST(NtfsBasicSearch, UnreadableBatchIsRetriedRecordByRecord) {
  REQUIRE_NTFS_TREE();
  test::PatchedImage plain(treeImage());
  Scan first(plain, 0, sectorsOf(treeImage()));
  const auto* report = first.file("Root/docs", "report.pdf");
  ASSERT_NE(report, nullptr);
  // The second sector of report.pdf's two-sector record is the one passed to the failing opener.
  test::FailingSectorsOpener failing(plain, {report->selfCluster + 1});
  Scan scan(failing, 0, sectorsOf(treeImage()));
  ASSERT_EQ(scan.outcome.result, BasicSearchOutcome::Result::Completed);
  EXPECT_EQ(scan.tree(), kExpectedTree);
  // Only report.pdf drops out of its folder; the records around it are still read one by one, so
  // the tree is the same.
  EXPECT_EQ(names(scan.files("Root/docs")), (std::vector<std::string>{"a.txt", "old.txt"}));
  EXPECT_EQ(scan.outcome.unreadableSectors, 2u);
}

TEST(NtfsBasicSearch, StoppedScanStillHasRootAndMiscellaneous) {
  REQUIRE_NTFS_TREE();
  test::PatchedImage image(treeImage());
  std::stop_source stop;
  // The stop is requested before the run starts, so the scan ends at once.
  stop.request_stop();
  Scan scan(image, 0, sectorsOf(treeImage()), stop.get_token());
  EXPECT_EQ(scan.outcome.result, BasicSearchOutcome::Result::Stopped);
  // Even then the tree holds Root and the miscellaneous folder.
  EXPECT_EQ(scan.tree(), "Root\n  QVX_Miscellaneous\n");
}

// Hostile records: every record of the MFT damaged in one way; the scan must end quietly.
TEST(NtfsBasicSearch, DamagedRecordsNeitherCrashNorHang) {
  REQUIRE_NTFS_TREE();
  test::PatchedImage plain(treeImage());
  Scan first(plain, 0, sectorsOf(treeImage()));
  const auto mft = first.outcome.params.mftStart;
  struct Damage {
    std::uint64_t offset;  // within each record
    std::uint32_t value;
  };
  for (const Damage d :
       {Damage{6, 0xFFFF}, Damage{4, 0xFFF0}, Damage{0x14, 0x3FF}, Damage{0x14, 0xFFFF}}) {
    test::PatchedImage image(treeImage());
    // Records 1 to 83 get the damage, one byte at a time, while record 0 at the MFT start is left
    // whole.
    for (std::uint64_t r = 1; r < 84; ++r) image.u8((mft + 2 * r) * 512 + d.offset, d.value & 0xFF);
    for (std::uint64_t r = 1; r < 84; ++r)
      image.u8((mft + 2 * r) * 512 + d.offset + 1, d.value >> 8);
    Scan scan(image, 0, sectorsOf(treeImage()));
    EXPECT_TRUE(scan.reporter.faults.empty());
    // Damaged records may be skipped, but the scan must not report faults or end as Faulted.
    EXPECT_NE(scan.outcome.result, BasicSearchOutcome::Result::Faulted);
  }
  // Attribute lengths of 0 and past the record in the directories' first attributes.
  for (std::uint32_t length : {0u, 0x10000u}) {
    test::PatchedImage image(treeImage());
    // Records from 16 on, the ones past the first sixteen records, get the bad length.
    for (std::uint64_t r = 16; r < 84; ++r) image.u32((mft + 2 * r) * 512 + 0x38 + 4, length);
    Scan scan(image, 0, sectorsOf(treeImage()));
    EXPECT_EQ(scan.outcome.result, BasicSearchOutcome::Result::Completed);
    // With its attributes unreadable, "docs" is not found at all.
    EXPECT_EQ(scan.item("Root/docs"), kNoItem);
  }
}

// --- the public test images ---------------------------------------------------------------

std::filesystem::path dftt(const std::string& zip, const std::string& file) {
  // 10b-ntfs-autodetect.zip unpacks into 10-ntfs-autodetect/.
  const std::string inner = zip == "10b-ntfs-autodetect" ? "10-ntfs-autodetect" : zip;
  // Public images sit as dfttDir / zip name / unpacked folder / image file.
  return test::dfttDir() / zip / inner / file;
}

TEST(NtfsBasicSearchDftt, UndeleteNtfs) {
  const auto img = dftt("7-undel-ntfs", "7-ntfs-undel.dd");
  QUENDRIX_REQUIRE_FIXTURE(img);
  test::PatchedImage image(img);
  Scan scan(image, 0, sectorsOf(img));
  ASSERT_EQ(scan.outcome.result, BasicSearchOutcome::Result::Completed);
  struct Want {
    const char* folder;
    const char* name;
    std::uint64_t size;
    std::uint64_t record;
  };
  for (const Want w :
       {Want{"Root", "res1.dat", 101, 37}, Want{"Root", "sing1.dat", 780, 31},
        Want{"Root", "mult1.dat", 3801, 32}, Want{"Root", "frag1.dat", 1584, 29},
        Want{"Root", "frag2.dat", 3873, 30}, Want{"Root/dir1", "mult2.dat", 1715, 36},
        Want{"Root/dir1/dir2", "frag3.dat", 2027, 35}}) {
    const auto* f = scan.file(w.folder, w.name);
    ASSERT_NE(f, nullptr) << w.folder << "/" << w.name << "\n" << scan.tree();
    EXPECT_TRUE(f->deleted) << w.name;
    EXPECT_EQ(f->size, w.size) << w.name;
    EXPECT_EQ(f->record, w.record) << w.name;
    // All these deleted files carry the same date.
    EXPECT_EQ(f->date, "29-FEB-2004") << w.name;
  }
  EXPECT_TRUE(scan.model.tree().node(scan.item("Root/dir1"))->deleted);
  EXPECT_TRUE(scan.model.tree().node(scan.item("Root/dir1/dir2"))->deleted);
  // The first row listed in dir1 carries that date too.
  EXPECT_EQ(scan.rows("Root/dir1").front().date, "29-FEB-2004");
}

TEST(NtfsBasicSearchDftt, JpegSearchDeletedFiles) {
  const auto img = dftt("8-jpeg-search", "8-jpeg-search.dd");
  QUENDRIX_REQUIRE_FIXTURE(img);
  test::PatchedImage image(img);
  Scan scan(image, 0, sectorsOf(img));
  ASSERT_EQ(scan.outcome.result, BasicSearchOutcome::Result::Completed);
  // Each lookup lists its folder again, so a row is checked before the next lookup.
  const auto* file6 = scan.file("Root/del1", "file6.jpg");
  ASSERT_NE(file6, nullptr) << scan.tree();
  EXPECT_TRUE(file6->deleted);
  EXPECT_EQ(file6->record, 32u);
  const auto* file7 = scan.file("Root/del2", "file7.hmm");
  ASSERT_NE(file7, nullptr);
  EXPECT_TRUE(file7->deleted);
  EXPECT_EQ(file7->record, 31u);
  EXPECT_EQ(file7->type, "File");
  const auto* file1 = scan.file("Root/alloc", "file1.jpg");
  ASSERT_NE(file1, nullptr);
  EXPECT_FALSE(file1->deleted);
  // These folders must be found as well, including one with a long name under RECYCLER.
  EXPECT_NE(scan.item("Root/misc"), kNoItem);
  EXPECT_NE(scan.item("Root/RECYCLER/S-1-5-21-1757981266-484763869-1060284298-1003"), kNoItem);
}

// Each partition holds a second file system over an NTFS one; its key asks what a tool shows.
// Basic Search reads the NTFS one: its single file ntfs.txt in the root.
TEST(NtfsBasicSearchDftt, AutodetectPartitionsShowTheirNtfsFile) {
  struct Case {
    const char* file;
    std::uint64_t first;
    // For the whole-disk image, first and count pick out one partition's sectors.
    std::uint64_t count;  // 0: the whole file
    const char* name;
  };
  for (const Case c :
       {Case{"10-ntfs-part1.dd", 0, 0, "NTFS.TXT"}, Case{"10-ntfs-part2.dd", 0, 0, "NTFS.TXT"},
        Case{"10-ntfs-part3.dd", 0, 0, "ntfs.txt"}, Case{"10-ntfs-disk.dd", 63, 96327, "NTFS.TXT"},
        Case{"10-ntfs-disk.dd", 96390, 96390, "NTFS.TXT"}}) {
    const auto img = dftt("10b-ntfs-autodetect", c.file);
    QUENDRIX_REQUIRE_FIXTURE(img);
    test::PatchedImage image(img);
    // A count of 0 stands for the whole file.
    Scan scan(image, c.first, c.count != 0 ? c.count : sectorsOf(img));
    ASSERT_EQ(scan.outcome.result, BasicSearchOutcome::Result::Completed) << c.file;
    // The expected name's case differs between images, so it is given per image.
    EXPECT_NE(scan.file("Root", c.name), nullptr) << c.file << " " << c.first;
    EXPECT_NE(scan.item("Root/System Volume Information"), kNoItem) << c.file;
    EXPECT_NE(scan.file("Root/System Volume Information", "tracking.log"), nullptr) << c.file;
  }
}

}  // namespace
}  // namespace quendrix::fsrecovery
