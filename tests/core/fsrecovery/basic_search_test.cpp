/*
 * Runs BasicSearch over FAT16 and FAT32 image fixtures, most of them altered in memory through
 * PatchedImage, and checks the folder tree it rebuilds and the rows FatListing gives for each
 * folder. It also covers damaged boot sectors, looping FAT chains, overwritten folders,
 * cancellation and unsupported file system types. Scan gathers every collaborator a search needs:
 * its constructor runs the search first and only then opens a Volume and a FatListing, because the
 * listing needs the parameters the search found. Lost folders get their names only once their
 * parent is read, so most tests call readAll before looking up paths.
 */
#include "fsrecovery/basic_search.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "fsrecovery/fat_date_time.hpp"
#include "fsrecovery/fat_geometry.hpp"
#include "fsrecovery/fat_listing.hpp"
#include "fsrecovery/tree_text.hpp"
#include "support/fixed_clock.hpp"
#include "support/patched_image.hpp"
#include "support/require_fixture.hpp"
#include "support/test_paths.hpp"

namespace quendrix::fsrecovery {
namespace {

// Keeps the detail text of each reported fault, so a test can assert that a clean scan reported
// none.
class CountingReporter final : public diagnostics::ErrorReporter {
 public:
  void report(const diagnostics::ErrorIdentity&, const std::string& detail) override {
    faults.push_back(detail);
  }
  std::vector<std::string> faults;
};

// One Basic Search over an opener, with the listing of its result.
struct Scan {
  RecoveredItemModel model;
  DirNameCounter dirNames;
  // A fixed clock makes the times the search stamps predictable: QVX_Miscellaneous is later
  // expected to carry the date 05-Dec-2026 from here.
  test::FixedClock clock{{2026, 12, 5, 10, 20, 44}};
  CountingReporter reporter;
  BasicSearchOutcome outcome;
  std::unique_ptr<storage::Volume> volume;
  std::unique_ptr<FatListing> listing;

  // The opener holds a whole image; first and count pick the partition's sectors, as the memory
  // card test shows with a partition at sector 2048.
  Scan(storage::RawDeviceOpener& opener, std::uint64_t first, std::uint64_t count,
       const std::string& type, std::stop_token stop = {}) {
    BasicSearch search(opener, model, dirNames, clock, reporter);
    NullProgressSink progress;
    outcome = search.run({"image", first, count, type}, progress, stop);
    // Opened after the search, over the same opener and sector range, because the listing reads
    // directories with the parameters held in outcome.params.
    volume = storage::Volume::open(opener, "image", first, count);
    listing = std::make_unique<FatListing>(*volume, outcome.params, model, clock);
  }
  ResultsTree& tree() { return model.tree(); }
  // Opens every folder once, parents first.
  void readAll() {
    // Items are gathered before any folder is read, so the walk sees the tree as it stood; only
    // items present then are read.
    std::vector<ItemId> items;
    tree().walk(kNoItem, [&](ItemId item, int) {
      items.push_back(item);
      return WalkStep::Descend;
    });
    for (auto item : items) listing->readChildren(item);
  }
  // Paths are folder texts joined with "/" from "Root"; kNoItem comes back when no folder has that
  // path.
  ItemId item(const std::string& path) const { return model.tree().findByPath(path); }
  std::vector<FileListRow> rows(const std::string& path) { return listing->populate(item(path)); }
  // The folder's own cluster, as stored in its tree node.
  std::uint32_t self(const std::string& path) { return tree().node(item(path))->self; }
};

std::vector<std::string> names(const std::vector<FileListRow>& rows) {
  std::vector<std::string> out;
  for (const auto& r : rows) out.push_back(r.name);
  return out;
}

const FileListRow* row(const std::vector<FileListRow>& rows, const std::string& name) {
  auto it = std::find_if(rows.begin(), rows.end(), [&](const auto& r) { return r.name == name; });
  return it == rows.end() ? nullptr : &*it;
}

// treeText of a fully read fixture: two spaces of indent per level, with deleted folders marked
// after their name.
constexpr const char* kFixtureTree =
    "Root\n"
    "  Photos\n"
    "    Holiday 2024\n"
    "      Day Two\n"
    "  Docs\n"
    "    Old\n"
    "  LOSTPAR\n"
    "    Orphan\n"
    "  Trash Folder [deleted]\n"
    "    Sub Folder [deleted]\n"
    "  Many Names\n"
    "  QVX_Miscellaneous\n";

struct FatImage {
  const char* file;
  const char* type;
};

class FatFixtureScan : public ::testing::TestWithParam<FatImage> {
 protected:
  void SetUp() override { QUENDRIX_REQUIRE_FIXTURE(path()); }
  std::filesystem::path path() const { return test::fixtureDir() / "fat" / GetParam().file; }
  // Sector count of the whole image at 512 bytes a sector; scans start at sector 0.
  std::uint64_t sectors() const { return std::filesystem::file_size(path()) / 512; }
  std::unique_ptr<Scan> scan(test::PatchedImage& image, std::stop_token stop = {}) const {
    return std::make_unique<Scan>(image, 0, sectors(), GetParam().type, stop);
  }
  bool fat32() const { return std::string(GetParam().type) == "FAT32"; }
};

TEST_P(FatFixtureScan, RebuildsTheTreeAndNamesLostFoldersWhenTheirParentIsRead) {
  test::PatchedImage image(path());
  auto s = scan(image);
  ASSERT_EQ(s->outcome.result, BasicSearchOutcome::Result::Completed);
  EXPECT_FALSE(s->outcome.calculated);
  // calculated false means the boot sector was read as it is, not rebuilt.
  EXPECT_TRUE(s->reporter.faults.empty());
  // Found by its "." entry alone, a subfolder is "DIR" and a number until its parent is read.
  const auto photos = s->item("Root/Photos");
  ASSERT_NE(photos, kNoItem);
  ASSERT_EQ(s->tree().children(photos).size(), 1u);
  const auto lost = s->tree().children(photos).front();
  // Before Photos is read, its only child is known by its own "." entry alone, so it carries a
  // generated name.
  EXPECT_TRUE(std::regex_match(s->tree().text(lost), std::regex("DIR[0-9]+")))
      << s->tree().text(lost);
  s->listing->readChildren(photos);
  EXPECT_EQ(s->tree().text(lost), "Holiday 2024");
  s->readAll();
  EXPECT_EQ(treeText(s->tree()), kFixtureTree);
}

TEST_P(FatFixtureScan, ListsEveryColumnOfFilesAndFolders) {
  test::PatchedImage image(path());
  auto s = scan(image);
  s->readAll();
  const auto docs = s->rows("Root/Docs");
  // The expected order puts the subfolder first; deleted files are listed along with live ones.
  EXPECT_EQ(names(docs),
            (std::vector<std::string>{"Old", "Report Final.docx", "Deleted Memo.txt", "BIG.BIN"}));
  const auto* old = row(docs, "Old");
  ASSERT_NE(old, nullptr);
  EXPECT_EQ(old->type, "FOLDER");
  EXPECT_EQ(old->size, 0u);
  // A folder row's clusters match the tree: its own cluster and the cluster of the folder holding
  // it.
  EXPECT_EQ(old->selfCluster, s->self("Root/Docs/Old"));
  EXPECT_EQ(old->parentCluster, s->self("Root/Docs"));
  EXPECT_EQ(old->treeItem, s->item("Root/Docs/Old"));
  const auto* report = row(docs, "Report Final.docx");
  ASSERT_NE(report, nullptr);
  // The type text comes from the extension; "Report Final.docx" keeps the 8.3 alias REPORT~1.DOC
  // as its short name.
  EXPECT_EQ(report->type, "Microsoft Word File");
  EXPECT_EQ(report->size, 12u);
  EXPECT_EQ(report->sfn, "REPORT~1.DOC");
  EXPECT_EQ(report->parentCluster, s->self("Root/Docs"));
  EXPECT_GE(report->selfCluster, 2u);
  EXPECT_TRUE(std::regex_match(report->date, std::regex("[0-9]{2}-[A-Z]{3}-20[0-9]{2}")));
  EXPECT_TRUE(std::regex_match(report->time, std::regex("[0-9]{2}:[0-9]{2}:[0-9]{2}")));
  EXPECT_FALSE(report->deleted);
  EXPECT_TRUE(row(docs, "Deleted Memo.txt")->deleted);
  // A deleted entry's short name shows its first character as '_'.
  EXPECT_EQ(row(docs, "Deleted Memo.txt")->sfn.front(), '_');
  EXPECT_EQ(row(docs, "BIG.BIN")->size, 5000u);

  // Case matters in the type table; the long names of the fifth file cross a sector boundary
  // (on FAT32 a cluster boundary of a fragmented folder).
  EXPECT_EQ(row(s->rows("Root/Photos/Holiday 2024"), "Sunset.Jpg")->type, "File");
  std::vector<std::string> many;
  // Names run from "Long File Name 01.txt" to "Long File Name 10.txt"; the leading zero is added
  // only below 10.
  for (int i = 1; i <= 10; ++i)
    many.push_back("Long File Name " + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".txt");
  EXPECT_EQ(names(s->rows("Root/Many Names")), many);

  const auto root = s->rows("Root");
  const auto* misc = row(root, "QVX_Miscellaneous");
  ASSERT_NE(misc, nullptr);
  // The date comes from the fixed clock and not from disk, because the search itself makes this
  // folder.
  EXPECT_EQ(misc->date, "05-Dec-2026");
  EXPECT_NE(row(root, "ROOT.TXT"), nullptr);
  // The path leaves out the "[deleted]" mark that treeText adds; the deleted folder still lists
  // its deleted subfolder and file.
  EXPECT_EQ(names(s->rows("Root/Trash Folder")),
            (std::vector<std::string>{"Sub Folder", "Trash File.txt"}));
}

TEST_P(FatFixtureScan, ZeroedBootSectorIsCalculated) {
  test::PatchedImage clean(path());
  const auto expected = scan(clean)->outcome.params;
  test::PatchedImage image(path());
  // Zeroing sector 0 removes the boot sector; FAT32 also keeps a backup at sector 6, which is
  // zeroed too so that it cannot be read instead.
  image.bytes(0, std::string(512, '\0'));
  if (fat32()) image.bytes(6 * 512, std::string(512, '\0'));
  auto s = scan(image);
  ASSERT_EQ(s->outcome.result, BasicSearchOutcome::Result::Completed) << s->outcome.message;
  // With no boot sector to read, the parameters are calculated, and they must equal the ones a
  // clean image gave.
  EXPECT_TRUE(s->outcome.calculated);
  EXPECT_EQ(s->outcome.params.spc, expected.spc);
  EXPECT_EQ(s->outcome.params.cluster0Start, expected.cluster0Start);
  EXPECT_EQ(s->outcome.params.firstFat, expected.firstFat);
  EXPECT_EQ(s->outcome.params.rootStart, expected.rootStart);
  s->readAll();
  EXPECT_EQ(treeText(s->tree()), kFixtureTree);
}

TEST_P(FatFixtureScan, PrimaryBootSectorWithoutSignature) {
  test::PatchedImage clean(path());
  const auto expected = scan(clean)->outcome.params;
  test::PatchedImage image(path());
  // Bytes 510 and 511 hold the boot sector signature 0x55 0xAA; clearing them makes the primary
  // sector unusable.
  image.u8(510, 0).u8(511, 0);
  auto s = scan(image);
  if (fat32()) {
    // The backup at S + 6 is read.
    EXPECT_FALSE(s->outcome.calculated);
  } else {
    // FAT16 has no backup boot sector, so its parameters are calculated instead.
    EXPECT_TRUE(s->outcome.calculated);
  }
  // Whether read from the backup or calculated, the parameters equal those of the clean scan.
  EXPECT_EQ(s->outcome.params, expected);
}

TEST_P(FatFixtureScan, CyclicDirectoryChainEnds) {
  test::PatchedImage clean(path());
  auto c = scan(clean);
  const auto& params = c->outcome.params;
  const auto chain = walkClusterChain(*c->volume, params, c->self("Root/Many Names"));
  ASSERT_FALSE(chain.empty());
  // The last cluster's entry points back at the first.
  test::PatchedImage image(path());
  const std::uint64_t entryBytes = fat32() ? 4 : 2;
  // Byte offset of the last cluster's FAT entry; for example, FAT16 with firstFat 1 and last
  // cluster 40 gives 512 + 80 = 592.
  const std::uint64_t at = params.firstFat * 512ull + chain.back() * entryBytes;
  if (fat32()) {
    image.u32(at, chain.front());
  } else {
    // FAT16 entries are little-endian 16-bit values, so the low byte goes first.
    image.u8(at, chain.front() & 0xFF).u8(at + 1, chain.front() >> 8);
  }
  auto s = scan(image);
  s->readAll();
  // The walk cuts the loop where it returns to a visited cluster, so it gives the clean chain, and
  // all ten files are still listed.
  EXPECT_EQ(walkClusterChain(*s->volume, s->outcome.params, chain.front()), chain);
  EXPECT_EQ(s->rows("Root/Many Names").size(), 10u);
}

TEST_P(FatFixtureScan, SubfolderOfAnOverwrittenFolderGoesToMiscellaneous) {
  struct Case {
    const char* overwritten;
    const char* lostChild;  // under QVX_Miscellaneous; its last part is "DIR" and a number
    const char* file;
  };
  // A subfolder's parent found nowhere; a root folder whose cluster is gone keeps its root
  // entry's name under QVX_Miscellaneous, its subfolder below it.
  for (const Case& c : {Case{"Root/Photos/Holiday 2024", "", "NOTES.TXT"},
                        Case{"Root/LOSTPAR", "LOSTPAR/", "KEEP.TXT"}}) {
    test::PatchedImage clean(path());
    auto known = scan(clean);
    known->readAll();
    // The first sector of the folder's cluster is zeroed, after which the search no longer finds
    // the folder under its path.
    const auto first = clusterFirstSector(known->outcome.params, known->self(c.overwritten));
    ASSERT_TRUE(first);
    test::PatchedImage image(path());
    image.bytes(*first * 512, std::string(512, '\0'));
    auto s = scan(image);
    s->readAll();
    EXPECT_EQ(s->item(c.overwritten), kNoItem) << c.overwritten;
    ItemId lost = kNoItem;
    s->tree().walk(s->item("Root/QVX_Miscellaneous"), [&](ItemId item, int) {
      const auto parts = s->tree().pathTexts(item);
      std::string rest;
      // parts[0] is "Root" and parts[1] is "QVX_Miscellaneous"; the middle parts joined with "/"
      // are compared to lostChild. For example, Root, QVX_Miscellaneous, LOSTPAR, DIR7 gives
      // "LOSTPAR/", and a folder directly below gives "".
      for (std::size_t i = 2; i + 1 < parts.size(); ++i) rest += parts[i] + "/";
      if (parts.size() > 2 && rest == c.lostChild &&
          std::regex_match(parts.back(), std::regex("DIR[0-9]+"))) {
        lost = item;
      }
      return WalkStep::Descend;
    });
    ASSERT_NE(lost, kNoItem) << treeText(s->tree());
    // The lost folder still lists the one file it held.
    EXPECT_EQ(names(s->listing->populate(lost)), (std::vector<std::string>{c.file}));
  }
}

TEST_P(FatFixtureScan, SecondSelectionReadsFilesButNotSubfoldersAgain) {
  test::PatchedImage image(path());
  auto s = scan(image);
  const auto photos = s->item("Root/Photos");
  // The first selection reads Photos, which gives Holiday 2024 its name and path.
  s->listing->populate(photos);
  const auto holiday = s->item("Root/Photos/Holiday 2024");
  ASSERT_NE(holiday, kNoItem);
  s->model.renameFolder(holiday, "Renamed");
  // Selecting Photos again shows "Renamed", so the subfolder is not read from disk a second time.
  const auto again = s->listing->populate(photos);
  EXPECT_EQ(names(again), (std::vector<std::string>{"Renamed"}));
  // Holiday's four files are still produced under the new path.
  EXPECT_EQ(names(s->rows("Root/Photos/Renamed")).size(), 4u);
}

TEST_P(FatFixtureScan, StoppedScanStillArranges) {
  test::PatchedImage image(path());
  std::stop_source stop;
  // Stop is requested before the search begins.
  stop.request_stop();
  auto s = scan(image, stop.get_token());
  EXPECT_EQ(s->outcome.result, BasicSearchOutcome::Result::Stopped);
  // Even a stopped search adds QVX_Miscellaneous to the tree.
  EXPECT_NE(s->item("Root/QVX_Miscellaneous"), kNoItem) << treeText(s->tree());
}

INSTANTIATE_TEST_SUITE_P(BasicSearch, FatFixtureScan,
                         ::testing::Values(FatImage{"fat16.img", "FAT16"},
                                           FatImage{"fat32.img", "FAT32"}),
                         [](const auto& info) { return std::string(info.param.type); });

TEST(BasicSearch, VolumeWithoutFolders) {
  const auto img = test::fixtureDir() / "fat" / "empty16.img";
  QUENDRIX_REQUIRE_FIXTURE(img);
  test::PatchedImage image(img);
  Scan s(image, 0, std::filesystem::file_size(img) / 512, "FAT16");
  EXPECT_EQ(s.outcome.result, BasicSearchOutcome::Result::Completed);
  // A volume with no folders still gets QVX_Miscellaneous under Root.
  EXPECT_EQ(treeText(s.tree()), "Root\n  QVX_Miscellaneous\n");
}

TEST(BasicSearch, NothingToCalculateFrom) {
  for (const char* type : {"FAT16", "FAT32"}) {
    // 8 MiB of zeros has no boot sector and nothing to calculate parameters from.
    test::PatchedImage zeros(8 << 20);
    Scan s(zeros, 0, (8 << 20) / 512, type);
    EXPECT_EQ(s.outcome.result, BasicSearchOutcome::Result::Failed) << type;
    EXPECT_EQ(s.outcome.message,
              "Unable to calculate partition parameters.\n\nPlease select the partition from the "
              "list of Logical Drive or click on \xE2\x80\x98Search more Partitions\xE2\x80\x99 in "
              "case of deleted or missing Drives.");
  }
  test::PatchedImage zeros(1 << 20);
  EXPECT_EQ(Scan(zeros, 0, 2048, "NTFS").outcome.result, BasicSearchOutcome::Result::Failed);
  // NTFS fails in the same way as the FAT types, while exFAT is reported as unsupported.
  EXPECT_EQ(Scan(zeros, 0, 2048, "exFAT").outcome.result, BasicSearchOutcome::Result::Unsupported);
}

std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

std::vector<std::string> lowerNames(const std::vector<FileListRow>& rows) {
  auto out = names(rows);
  for (auto& n : out) n = lower(n);
  return out;
}

// True when every wanted name is in have; extra names and order don't matter, since DFTT images
// hold more entries than are checked.
bool hasAll(const std::vector<std::string>& have, const std::vector<std::string>& want) {
  return std::all_of(want.begin(), want.end(), [&](const auto& w) {
    return std::find(have.begin(), have.end(), w) != have.end();
  });
}

TEST(BasicSearchDftt, UndeleteFat) {
  const auto img = test::dfttDir() / "6-undel-fat" / "6-undel-fat" / "6-fat-undel.dd";
  QUENDRIX_REQUIRE_FIXTURE(img);
  test::PatchedImage image(img);
  Scan s(image, 0, std::filesystem::file_size(img) / 512, "FAT16");
  ASSERT_EQ(s.outcome.result, BasicSearchOutcome::Result::Completed);
  s.readAll();
  // Names are lowercased so the checks don't depend on the case the image stores.
  const auto root = lowerNames(s.rows("Root"));
  // Deleted entries show '_' in place of their first character, as in "_rag1.dat".
  EXPECT_TRUE(hasAll(root, {"_rag1.dat", "_rag2.dat", "_ing.dat", "_ult1.dat", "_ir1"}))
      << treeText(s.tree());
  EXPECT_TRUE(s.tree().node(s.item("Root/_IR1"))->deleted);
  EXPECT_TRUE(hasAll(lowerNames(s.rows("Root/_IR1")), {"dir2", "mult2.dat"}));
  EXPECT_TRUE(hasAll(lowerNames(s.rows("Root/_IR1/DIR2")), {"frag3.dat"}));
  EXPECT_EQ(row(s.rows("Root/_IR1/DIR2"), "FRAG3.DAT")->size, 2027u);
}

TEST(BasicSearchDftt, VolumeLabelsAreNotFolders) {
  const auto img = test::dfttDir() / "9-fat-label" / "9-fat-label" / "9-fat-label.dd";
  QUENDRIX_REQUIRE_FIXTURE(img);
  test::PatchedImage image(img);
  Scan s(image, 0, std::filesystem::file_size(img) / 512, "FAT16");
  s.readAll();
  // dir1 was renamed from "New Folder": its live entry names it.
  EXPECT_EQ(treeText(s.tree()), "Root\n  DIR1\n  QVX_Miscellaneous\n");
  const auto root = s.rows("Root");
  ASSERT_NE(row(root, "LABEL2"), nullptr);
  // The label is still listed as a row, of type "File".
  EXPECT_EQ(row(root, "LABEL2")->type, "File");
  EXPECT_NE(row(s.rows("Root/DIR1"), "FILE2.DLL"), nullptr);
}

TEST(BasicSearchDftt, DaylightDatesAndTimesAsStored) {
  // A FAT12 floppy: its root directory (sector 19) is parsed as any directory.
  const auto img = test::dfttDir() / "5-fat-daylight" / "5-fat-daylight" / "daylight.dd";
  QUENDRIX_REQUIRE_FIXTURE(img);
  test::PatchedImage image(img);
  // 2880 sectors of 512 bytes is a 1.44 MB floppy.
  auto volume = storage::Volume::open(image, "image", 0, 2880);
  std::vector<std::pair<std::string, std::string>> seen;
  EntryParseOptions options;
  // volumeBytes bounds the file sizes the parser accepts.
  options.volumeBytes = 2880 * 512;
  readDirectory(
      *volume, {{19, 14}}, options, {}, [&](const ParsedEntry& e, storage::SectorNumber, unsigned) {
        seen.emplace_back(lower(e.name),
                          fatDateText(e.entry.writeDate) + " " + fatTimeText(e.entry.writeTime));
        return true;
      });
  // Times appear as stored, with no daylight shift between the winter file and the summer file.
  EXPECT_EQ(seen,
            (std::vector<std::pair<std::string, std::string>>{
                {"winter.txt", "01-JAN-2004 14:00:02"}, {"summer.txt", "01-JUN-2004 15:00:04"}}));
}

TEST(BasicSearchSample, DeletedCameraFolderAndItsPhotos) {
  const auto img = test::fixtureDir() / "fat" / "memory_card.img";
  QUENDRIX_REQUIRE_FIXTURE(img);
  test::PatchedImage image(img);
  // The partition starts at sector 2048 and runs to the end of the image.
  Scan s(image, 2048, std::filesystem::file_size(img) / 512 - 2048, "FAT32");
  s.readAll();
  const auto lost = s.item("Root/DCIM/_01CAMER");
  ASSERT_NE(lost, kNoItem) << treeText(s.tree());
  // The camera folder was deleted, so its name starts with '_' like any other deleted entry.
  EXPECT_TRUE(s.tree().node(lost)->deleted);
  const auto photos = s.listing->populate(lost);
  EXPECT_EQ(names(photos), (std::vector<std::string>{"_MG_0005.JPG", "_MG_0006.JPG", "_MG_0007.JPG",
                                                     "SHOT_0008.PNG"}));
  // All four photos inside it are deleted too.
  for (const auto& p : photos) EXPECT_TRUE(p.deleted) << p.name;
}

}  // namespace
}  // namespace quendrix::fsrecovery
