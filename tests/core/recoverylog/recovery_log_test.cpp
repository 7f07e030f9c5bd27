/*
 * Tests the recovery log's encoder, loader and saver against a hand-written hex fixture of a small
 * FAT16 log. smallHeader and fillSmallModel together produce exactly the fixture's content, and
 * load() calls loadRecoveryLog with decisions that answer yes and media found at its saved place.
 * The tests cover the byte layout and round trips, refusal of damaged or cut logs (which must
 * leave the model empty), the NTFS deleted-marks trailer, refusal on a wrong magic before anything
 * else is read, Deep logs met in Basic mode, and media found elsewhere. PathOpener and fatVolume
 * supply those media as synthetic FAT boot sectors, and MemoryTarget checks how saving depends on
 * scan state.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <map>
#include <string>

#include "core/recoverylog/log_test_support.hpp"
#include "fsrecovery/special_folders.hpp"
#include "recoverylog/log_encoder.hpp"
#include "recoverylog/log_loader.hpp"
#include "recoverylog/log_messages.hpp"
#include "recoverylog/log_saving.hpp"
#include "support/patched_image.hpp"
#include "support/test_paths.hpp"

namespace quendrix::recoverylog {
namespace {

using fsrecovery::RecoveredItemModel;
using test::asBytes;
using test::utf16;
using Result = LoadOutcome::Result;

std::string smallFixture() {
  // The fixture lives in the source tree, not the build tree, so the path is built from
  // sourceDir().
  return test::readHexFile(
      (quendrix::test::sourceDir() / "tests/core/recoverylog/data/small_fat16.dpr.hex").string());
}

// The header of the hand-written log.
LogHeader smallHeader() {
  LogHeader h;
  h.driveKind = "Hard Disk";
  h.selectionText = "P1";
  h.mode = LogMode::Basic;
  h.media = {MediaIdentity::Kind::Physical, "d.img", 0, 2};
  h.volume = {2, 1, "FAT16", "P1", 63, 2110, 2048, 0x1234ABCD, 1048576};
  fsrecovery::VolumeParams p;
  p.spf = 8;
  p.spc = 4;
  p.rootSectors = 32;
  p.rootStart = 80;
  p.reserveSectors = 4;
  p.cluster0Start = 104;
  p.firstFat = 67;
  p.secondFat = 75;
  p.fileSystemType = "FAT16";
  // Validated and working parameters are the same here; devicePath and firstSector stay unset and
  // come back from the media and volume records on load.
  h.validated = p;
  h.working = p;
  return h;
}

// 300 units is more than 254, so this name needs the WORD count form.
const std::string kLongName(300, 'x');

// Root, QVX_Miscellaneous, a folder whose name needs a surrogate pair, and below it a deleted
// folder whose name needs the WORD count.
void fillSmallModel(RecoveredItemModel& model) {
  // Added without parentItem, the folder goes under Root; the RootAndMiscellaneousOnly test shows
  // one such folder giving a tree of two items.
  model.addFolder({.name = std::string(fsrecovery::kMiscellaneousName),
                   .self = fsrecovery::kMiscellaneousSelf,
                   .time = 0x5294});
  const auto photos =
      model.addFolder({.name = "Photos \U0001F600", .self = 3, .date = 0x5A21, .time = 0x6000});
  // The deleted folder sits under Photos, giving the outline a second level.
  model.addFolder(
      {.parentItem = photos, .name = kLongName, .self = 5, .parent = 3, .deleted = true});
}

LoadOutcome load(const std::string& bytes, RecoveredItemModel& model,
                 LogMode mode = LogMode::Basic) {
  test::RecordingDecisions decisions;
  test::FixedPlace place;
  NullProgressSink progress;
  return loadRecoveryLog(asBytes(bytes), mode, decisions, place, model, progress);
}

TEST(RecoveryLogLayout, MatchesTheHandWrittenLog) {
  const std::string expected = smallFixture();
  ASSERT_GT(expected.size(), 1000u);
  RecoveredItemModel model;
  fillSmallModel(model);
  const std::string bytes = encodeRecoveryLog(smallHeader(), model);
  // Comparing byte by byte reports the first differing offset instead of a huge string diff.
  ASSERT_EQ(bytes.size(), expected.size());
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    ASSERT_EQ(bytes[i], expected[i]) << "first difference at byte " << i;
  }

  // Loaded, it gives back the same tree, header and bytes.
  RecoveredItemModel loaded;
  const auto outcome = load(expected, loaded);
  ASSERT_EQ(outcome.result, Result::Loaded) << outcome.message;
  EXPECT_EQ(test::outlineOf(loaded), test::outlineOf(model));
  EXPECT_EQ(outcome.header.volume, smallHeader().volume);
  EXPECT_EQ(outcome.header.media, smallHeader().media);
  // The loader fills the working device path and first sector from the saved media and volume
  // records.
  EXPECT_EQ(outcome.header.working.devicePath, "d.img");
  EXPECT_EQ(outcome.header.working.firstSector, 63u);
  // Re-encoding the loaded header and tree gives the fixture back, so loading keeps every field
  // the encoder writes.
  EXPECT_EQ(encodeRecoveryLog(outcome.header, loaded), expected);
}

TEST(RecoveryLogLayout, FatBasicLogEndsRightAfterTheMarkerLine) {
  RecoveredItemModel model;
  fillSmallModel(model);
  const std::string bytes = encodeRecoveryLog(smallHeader(), model);
  const std::string marker = utf16("QVXWIN7SR2015/:*?\"<>|\r\n");
  ASSERT_GT(bytes.size(), marker.size());
  EXPECT_EQ(bytes.substr(bytes.size() - marker.size()), marker);
  // find returning the tail offset proves the marker appears only once, at the end.
  EXPECT_EQ(bytes.find(marker), bytes.size() - marker.size());
}

TEST(RecoveryLogLayout, RootAndMiscellaneousOnly) {
  RecoveredItemModel empty;
  const std::string header = encodeRecoveryLog(smallHeader(), empty);
  // Without any item the log is the header, the node count and the marker line.
  const std::size_t countAt = header.size() - utf16(std::string(kOutlineEnd) + "\r\n").size() - 8;

  RecoveredItemModel model;
  model.addFolder({.name = std::string(fsrecovery::kMiscellaneousName),
                   .self = fsrecovery::kMiscellaneousSelf});
  const std::string bytes = encodeRecoveryLog(smallHeader(), model);
  std::uint64_t count = 0;
  std::memcpy(&count, bytes.data() + countAt, 8);  // the test runs on little-endian machines
  EXPECT_EQ(count, 1u);
  const std::string outline = bytes.substr(countAt + 8);
  EXPECT_EQ(outline.find(utf16("Root\r\n")), 0u);
  EXPECT_NE(outline.find(utf16("\tQVX_Miscellaneous\r\n")), std::string::npos);
  std::size_t lines = 0;
  // Only matches at even offsets count, so a CR LF pattern straddling two UTF-16 units isn't taken
  // for a line end.
  for (std::size_t at = 0; (at = outline.find(utf16("\r\n"), at)) != std::string::npos; at += 4) {
    if (at % 2 == 0) ++lines;
  }
  EXPECT_EQ(lines, 3u);  // two entries and the marker

  RecoveredItemModel loaded;
  ASSERT_EQ(load(bytes, loaded).result, Result::Loaded);
  EXPECT_EQ(loaded.tree().size(), 2u);
  // The tree holds Root and QVX_Miscellaneous, but only the folder has a node; Root has none.
  EXPECT_EQ(loaded.nodes().size(), 1u);
}

// Replaces the first occurrence of `from` (same length as `to`).
std::string patched(std::string bytes, const std::string& from, const std::string& to) {
  const auto at = bytes.find(from);
  EXPECT_NE(at, std::string::npos);
  // The replacement has the same length, so every later offset in the log stays put.
  if (at != std::string::npos) bytes.replace(at, from.size(), to);
  return bytes;
}

// Nine files in "docs", the first and the last with records no longer in use: their deleted
// marks take two bytes after the last field.
constexpr std::size_t kNtfsRows = 9;
constexpr std::size_t kDeletedMarksBytes = 4 + 2 * 15 + 8 + 2;

std::string ntfsLog() {
  LogHeader h = smallHeader();
  h.working.fileSystemType = "NTFS";
  RecoveredItemModel model;
  model.ensureRoot();
  model.addFolder({.name = "docs", .self = 64, .parent = 5});
  for (std::size_t i = 0; i < kNtfsRows; ++i) {
    fsrecovery::NtfsEntryRow row;
    row.parent = 64;
    row.record = 70 + i;
    row.sector = 1234 + 2 * i;
    row.name = "f" + std::to_string(i) + ".txt";
    row.size = 12;
    // Only the first and last rows are deleted, so the marks at both ends of the table are
    // checked.
    row.deleted = i == 0 || i == kNtfsRows - 1;
    model.ntfsEntries().append(row);
  }
  model.ntfsEntries().setFileEntryCounter(kNtfsRows);
  return encodeRecoveryLog(h, model);
}

std::vector<bool> deletedMarks(const RecoveredItemModel& model) {
  std::vector<bool> marks;
  for (const auto& row : model.ntfsEntries().rows()) marks.push_back(row.deleted);
  return marks;
}

TEST(RecoveryLogLoad, DamagedLogsAreRefusedAndLeaveTheTreeCleared) {
  const std::string fat = smallFixture();
  const std::string ntfs = ntfsLog();
  // The trailer starts here; a log cut exactly at this point is a valid log without deleted marks.
  const std::size_t partEnd = ntfs.size() - kDeletedMarksBytes;
  ASSERT_EQ(ntfs.substr(partEnd + 4, 30), utf16(std::string(kDeletedFilesTag)));
  // The table's 8-byte row count 9 followed by the start of the next string prefix; setting the
  // count's top byte makes it far larger than the file.
  const std::string rowCount =
      std::string("\x09\0\0\0\0\0\0\0", 8) + std::string("\xFF\xFE\xFF", 3);
  struct Case {
    const char* what;
    std::string bytes;
  };
  // For "string longer than the file", the one-byte count 2 and "P1" (8 bytes) become the WORD
  // count 0xFFFD and "P" (also 8 bytes), so the length stays the same and the count runs past the
  // end. "depth jump" turns a depth-1 line into depth 2 under a depth-0 parent.
  std::vector<Case> cases = {
      {"empty file", ""},
      {"count larger than the file",
       patched(ntfs, rowCount, std::string("\0\0\0\0\0\0\0\x80", 8) + "\xFF\xFE\xFF")},
      {"string longer than the file",
       patched(fat, std::string("\xFF\xFE\xFF\x02", 4) + utf16("P1"),
               std::string("\xFF\xFE\xFF\xFF\xFD\xFF", 6) + utf16("P"))},
      {"depth jump", patched(fat, utf16("\tQ"), utf16("\t\t"))},
      {"second top-level line", patched(fat, utf16("\tQVX_"), utf16("Root\r"))},
      {"unknown mode", patched(fat, utf16("P1") + std::string("\x01\0\0\0", 4),
                               utf16("P1") + std::string("\x03\0\0\0", 4))},
      {"unknown media form", patched(fat, utf16("PHY"), utf16("XYZ"))},
      {"node count differs", patched(fat, std::string("\x03\0\0\0\0\0\0\0", 8) + utf16("Root"),
                                     std::string("\x04\0\0\0\0\0\0\0", 8) + utf16("Root"))},
      {"marker missing", patched(fat, utf16("QVXWIN7SR2015/"), utf16("QVXWIN7SR2015_"))},
      {"NTFS row without numbers", patched(ntfs, utf16("64|70|1234|"), utf16("64|xx|1234|"))},
      {"unknown bytes after the last field",
       patched(ntfs, utf16(std::string(kDeletedFilesTag)), utf16("QVXDELETEDFILEZ"))},
      {"deleted marks for fewer rows",
       patched(ntfs, utf16("FILES") + std::string("\x09", 1), utf16("FILES") + "\x08")},
      {"deleted marks for more rows",
       patched(ntfs, utf16("FILES") + std::string("\x09", 1), utf16("FILES") + "\x11")},
      {"bytes after the deleted marks", ntfs + std::string(1, '\0')},
      {"bytes after the marker line of a FAT log", fat + std::string(1, '\0')},
  };
  // Cut short inside or between any of the fields. A cut right after the last field of the
  // table is a log without deleted marks, which loads.
  for (std::size_t n = 0; n < fat.size(); ++n) cases.push_back({"FAT log cut", fat.substr(0, n)});
  for (std::size_t n = 0; n < ntfs.size(); ++n) {
    // The one valid cut is left out; every other prefix must be refused.
    if (n != partEnd) cases.push_back({"NTFS log cut", ntfs.substr(0, n)});
  }
  for (const auto& c : cases) {
    RecoveredItemModel model;
    // The model is filled first, so each case proves that a refused load leaves it cleared.
    fillSmallModel(model);
    const auto outcome = load(c.bytes, model);
    ASSERT_EQ(outcome.result, Result::Corrupted) << c.what << " " << c.bytes.size();
    // Cuts inside the opening fields end in the wrong-magic text, and all other damage in the
    // corrupted text.
    EXPECT_TRUE(outcome.message == kCorruptedText || outcome.message == kWrongMagicText) << c.what;
    EXPECT_TRUE(model.tree().empty()) << c.what;
    EXPECT_EQ(model.nodes().size(), 0u) << c.what;
    EXPECT_TRUE(model.ntfsEntries().empty()) << c.what;
  }
  RecoveredItemModel model;
  // The same NTFS log, undamaged, loads with all nine rows and its counter.
  ASSERT_EQ(load(ntfs, model).result, Result::Loaded);
  EXPECT_EQ(model.ntfsEntries().size(), kNtfsRows);
  EXPECT_EQ(model.ntfsEntries().fileEntryCounter(), kNtfsRows);
}

TEST(RecoveryLogLoad, NtfsLogKeepsWhichFilesWereDeleted) {
  const std::string ntfs = ntfsLog();
  std::vector<bool> expected(kNtfsRows, false);
  expected.front() = expected.back() = true;
  RecoveredItemModel model;
  const auto outcome = load(ntfs, model);
  ASSERT_EQ(outcome.result, Result::Loaded);
  EXPECT_TRUE(outcome.deletedFilesKept);
  EXPECT_EQ(deletedMarks(model), expected);

  // A log that ends with the table, as the field list alone has it, loads with no file marked.
  RecoveredItemModel bare;
  // Dropping the trailer gives a log that loads with every mark false and deletedFilesKept false.
  const auto withoutMarks = load(ntfs.substr(0, ntfs.size() - kDeletedMarksBytes), bare);
  ASSERT_EQ(withoutMarks.result, Result::Loaded);
  EXPECT_FALSE(withoutMarks.deletedFilesKept);
  EXPECT_EQ(deletedMarks(bare), std::vector<bool>(kNtfsRows, false));
}

TEST(RecoveryLogLoad, WrongMagicIsRefusedBeforeAnythingElseIsRead) {
  // Field 2 wrong, everything after it garbage.
  const std::string bytes = std::string("\xFF\xFE\xFF\x01", 4) + utf16("L") +
                            std::string("\xFF\xFE\xFF\x0D", 4) + utf16("QVXWIN7SR2014") +
                            std::string(3, '\xEE');
  test::RecordingDecisions decisions;
  test::FixedPlace place;
  NullProgressSink progress;
  RecoveredItemModel model;
  const auto outcome =
      loadRecoveryLog(asBytes(bytes), LogMode::Basic, decisions, place, model, progress);
  EXPECT_EQ(outcome.result, Result::Corrupted);
  EXPECT_EQ(outcome.message, kWrongMagicText);
  // Refused before any question is asked or any media is looked up.
  EXPECT_TRUE(decisions.questions.empty());
  EXPECT_EQ(place.calls, 0);
}

TEST(RecoveryLogLoad, DeepLogMetByBasicSearchAsksToSwitch) {
  LogHeader h = smallHeader();
  h.mode = LogMode::Deep;
  h.deep.foundVolumes.push_back(
      {"63", "8", "4", "32", "80", "4", "104", "67", "75", "2048", "6", "2110"});
  RecoveredItemModel model;
  fillSmallModel(model);
  const std::string bytes = encodeRecoveryLog(h, model);
  for (const bool yes : {true, false}) {
    test::RecordingDecisions decisions(yes);
    test::FixedPlace place;
    NullProgressSink progress;
    RecoveredItemModel loaded;
    const auto outcome =
        loadRecoveryLog(asBytes(bytes), LogMode::Basic, decisions, place, loaded, progress);
    // A Deep log loaded in Basic mode asks kDeepLogQuestion once: yes gives SwitchMode and no
    // gives Declined. Neither answer looks up the media or fills the tree.
    EXPECT_EQ(outcome.result, yes ? Result::SwitchMode : Result::Declined);
    ASSERT_EQ(decisions.questions.size(), 1u);
    EXPECT_EQ(decisions.questions[0], kDeepLogQuestion);
    EXPECT_EQ(place.calls, 0);
    EXPECT_TRUE(loaded.tree().empty());
  }
  // Deep Search itself reads the found volumes and each folder's cluster-0 sector.
  RecoveredItemModel loaded;
  const auto outcome = load(bytes, loaded, LogMode::Deep);
  ASSERT_EQ(outcome.result, Result::Loaded) << outcome.message;
  EXPECT_EQ(outcome.header.deep, h.deep);
  // Loaded in Deep mode, the deep section comes back equal and re-encodes to the same bytes.
  EXPECT_EQ(encodeRecoveryLog(outcome.header, loaded), bytes);
}

TEST(RecoveryLogLoad, DeepNtfsLogCarriesTheDriveExtents) {
  LogHeader h = smallHeader();
  h.mode = LogMode::Deep;
  h.working.fileSystemType = "NTFS";
  h.deep.driveExtents.push_back({"0", "1", "2048", "4095", "2048", "4095"});
  RecoveredItemModel model;
  model.ensureRoot();
  model.addFolder({.name = "docs", .self = 64, .parent = 5, .cluster0Sector = 2048});
  const std::string bytes = encodeRecoveryLog(h, model);
  RecoveredItemModel loaded;
  const auto outcome = load(bytes, loaded, LogMode::Deep);
  ASSERT_EQ(outcome.result, Result::Loaded) << outcome.message;
  EXPECT_EQ(outcome.header.deep.driveExtents, h.deep.driveExtents);
  EXPECT_EQ(test::outlineOf(loaded), test::outlineOf(model));
  // The cluster-0 sector of the first folder under Root survives the NTFS Deep log.
  EXPECT_EQ(loaded.tree().node(loaded.tree().children(loaded.root()).at(0))->cluster0Sector, 2048u);
}

// Opens each named path as its own image; other paths do not open.
class PathOpener final : public storage::RawDeviceOpener {
 public:
  std::map<std::string, std::shared_ptr<quendrix::test::PatchedImage>> images;
  std::unique_ptr<storage::RawDevice> open(std::string_view path) override {
    const auto it = images.find(std::string(path));
    // Paths missing from the map don't open, which is how a volume is made to disappear.
    return it == images.end() ? nullptr : it->second->open(path);
  }
};

// A FAT16 boot sector with the volume ID at 0x27.
std::shared_ptr<quendrix::test::PatchedImage> fatVolume(std::uint32_t serial) {
  auto image = std::make_shared<quendrix::test::PatchedImage>(4096);
  image->bytes(3, "MSDOS5.0").u8(0x0B, 0).u8(0x0C, 2).u8(0x16, 8).u8(0x26, 0x29).u32(0x27, serial);
  // Together with the bytes above, this gives each image a boot sector whose volume ID the media
  // check can read.
  image->signature(0);
  return image;
}

TEST(RecoveryLogMedia, VolumeFoundAtAnotherPlaceAsksAndFollowsIt) {
  LogHeader h = smallHeader();
  h.driveKind = "Logical";
  h.media = {MediaIdentity::Kind::Logical, "/dev/sdb1", 0xCAFE0001, 0};
  // Volume at sector 0, so the media check reads the boot sector at the start of each image.
  h.volume.firstSector = 0;
  RecoveredItemModel model;
  fillSmallModel(model);
  const std::string bytes = encodeRecoveryLog(h, model);

  PathOpener opener;
  opener.images["/dev/sdb1"] = fatVolume(0x11111111);
  opener.images["/dev/sdc1"] = fatVolume(0xCAFE0001);
  for (const bool yes : {true, false}) {
    // The first list names the logical volumes searched when the saved place doesn't match.
    // /dev/sdb1 has the wrong serial and /dev/sdc1 the saved one, so the loader asks once, naming
    // both.
    AttachedMediaCheck media(opener, std::vector<std::string>{"/dev/sdb1", "/dev/sdc1"},
                             std::vector<std::string>{});
    test::RecordingDecisions decisions(yes);
    NullProgressSink progress;
    RecoveredItemModel loaded;
    const auto outcome =
        loadRecoveryLog(asBytes(bytes), LogMode::Basic, decisions, media, loaded, progress);
    ASSERT_EQ(decisions.questions.size(), 1u);
    EXPECT_EQ(decisions.questions[0],
              "Original Media connection order on Drive letter '/dev/sdb1' has been replaced with "
              "media of drive letter '/dev/sdc1' since you saved the selected recovery Log.\n\n"
              "Do you want to continue?");
    if (yes) {
      ASSERT_EQ(outcome.result, Result::Loaded);
      EXPECT_EQ(outcome.header.working.devicePath, "/dev/sdc1");
      // Yes continues on /dev/sdc1 and loads all three folders; no gives Declined with an empty
      // tree.
      EXPECT_EQ(loaded.nodes().size(), 3u);
    } else {
      EXPECT_EQ(outcome.result, Result::Declined);
      EXPECT_TRUE(loaded.tree().empty());
    }
  }

  // At its own place it loads without a question; found nowhere it is refused.
  opener.images["/dev/sdb1"] = fatVolume(0xCAFE0001);
  AttachedMediaCheck here(opener, std::vector<std::string>{}, std::vector<std::string>{});
  test::RecordingDecisions decisions;
  NullProgressSink progress;
  RecoveredItemModel loaded;
  // Once /dev/sdb1 carries the saved serial, it loads with no question.
  EXPECT_EQ(
      loadRecoveryLog(asBytes(bytes), LogMode::Basic, decisions, here, loaded, progress).result,
      Result::Loaded);
  EXPECT_TRUE(decisions.questions.empty());
  opener.images.erase("/dev/sdb1");
  const auto gone =
      loadRecoveryLog(asBytes(bytes), LogMode::Basic, decisions, here, loaded, progress);
  EXPECT_EQ(gone.result, Result::MediaMissing);
  EXPECT_EQ(gone.message, kMediaMovedOrRemovedText);
  EXPECT_TRUE(loaded.tree().empty());
}

TEST(RecoveryLogMedia, DiskFoundUnderAnotherNumber) {
  LogHeader h = smallHeader();
  h.media = {MediaIdentity::Kind::Physical, "/dev/sdb", 0, 1};
  h.volume.firstSector = 0;
  h.volume.volumeIdentity = 0xCAFE0002;
  RecoveredItemModel model;
  fillSmallModel(model);
  const std::string bytes = encodeRecoveryLog(h, model);
  PathOpener opener;
  opener.images["/dev/sda"] = fatVolume(0x1);
  opener.images["/dev/sdb"] = fatVolume(0x2);
  opener.images["/dev/sdc"] = fatVolume(0xCAFE0002);
  // The second list names disks. Disk 1 (/dev/sdb) holds the wrong serial, and the saved identity
  // is found on /dev/sdc, the list's third entry, reported as number 2.
  AttachedMediaCheck media(opener, std::vector<std::string>{},
                           std::vector<std::string>{"/dev/sda", "/dev/sdb", "/dev/sdc"});
  test::RecordingDecisions decisions;
  NullProgressSink progress;
  RecoveredItemModel loaded;
  const auto outcome =
      loadRecoveryLog(asBytes(bytes), LogMode::Basic, decisions, media, loaded, progress);
  ASSERT_EQ(outcome.result, Result::Loaded);
  ASSERT_EQ(decisions.questions.size(), 1u);
  EXPECT_EQ(decisions.questions[0],
            "Original Media connection order on Disk number '1' has been replaced with media of "
            "disk number '2' since you saved the selected recovery Log.\n\nDo you want to "
            "continue?");
  // With the default yes answer the header now carries the new disk number and device path.
  EXPECT_EQ(outcome.header.media.diskNumber, 2u);
  EXPECT_EQ(outcome.header.working.devicePath, "/dev/sdc");
}

class MemoryTarget final : public LogFileTarget {
 public:
  // Bytes are kept even when failWrites makes the write report failure.
  bool write(std::span<const std::byte> b) override {
    written.append(reinterpret_cast<const char*>(b.data()), b.size());
    return !failWrites;
  }
  bool commit() override {
    committed = true;
    return true;
  }
  std::string error() const override { return "No space left on device"; }
  std::string written;
  bool committed = false;
  bool failWrites = false;
};

// Before a scan or while one runs, saving returns a refusal text and writes and commits nothing.
// After a finished scan the bytes equal the fixture and are committed. A failing write reports not
// saved and skips commit. loadLogRefusal gives a refusal text while scanning and after a scan, and
// none before any scan.
TEST(RecoveryLogSave, RefusedBeforeAnyScanAndWhileOneRuns) {
  RecoveredItemModel model;
  fillSmallModel(model);
  for (const auto state : {ScanState::NotScanned, ScanState::Scanning}) {
    MemoryTarget target;
    const auto saved = saveRecoveryLog(smallHeader(), model, state, target);
    EXPECT_FALSE(saved.saved);
    EXPECT_EQ(saved.message,
              state == ScanState::NotScanned ? kSaveBeforeScanText : kSaveWhileScanningText);
    EXPECT_TRUE(target.written.empty());
    EXPECT_FALSE(target.committed);
  }
  MemoryTarget target;
  const auto saved = saveRecoveryLog(smallHeader(), model, ScanState::Finished, target);
  EXPECT_TRUE(saved.saved);
  EXPECT_EQ(saved.message, kSavedText);
  EXPECT_EQ(target.written, smallFixture());
  EXPECT_TRUE(target.committed);

  MemoryTarget full;
  full.failWrites = true;
  EXPECT_FALSE(saveRecoveryLog(smallHeader(), model, ScanState::Finished, full).saved);
  EXPECT_FALSE(full.committed);

  EXPECT_EQ(loadLogRefusal(ScanState::Scanning), kLoadWhileScanningText);
  EXPECT_EQ(loadLogRefusal(ScanState::Finished), kLoadAfterScanText);
  EXPECT_FALSE(loadLogRefusal(ScanState::NotScanned));
}

}  // namespace
}  // namespace quendrix::recoverylog
