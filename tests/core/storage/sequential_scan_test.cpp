/*
 * Drives SequentialScan over in-memory sources with numbered sectors, using visitors to check that
 * every block arrives in order with the right content. Each parameterised test runs once for each
 * ReadAheadMode. A scan is built from a ScanReader and ScanOptions and run with a ScanPlan, a stop
 * token and one or more visitors; it returns a summary of how it ended, what was unreadable and
 * where it was cancelled. Read hooks on test::MemoryOpener make chosen reads fail or slow down, a
 * CountingDecision answers and counts the questions asked under the Ask policy, and ProgressLog
 * records the progress calls.
 */
#include "storage/sequential_scan.hpp"

#include <gtest/gtest.h>

#include <mutex>

#include <atomic>
#include <chrono>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "support/memory_device.hpp"

namespace quendrix::storage {
namespace {

constexpr std::size_t kS = kSectorSize;

// Sector i holds the low byte of i in every byte, so a block shows where it was read from.
std::string numbered(std::size_t sectors) {
  // Sector i is filled with i & 0xFF, so sector 300 holds 44 and a block shows where it was read
  // from.
  std::string img(sectors * kS, '\0');
  for (std::size_t i = 0; i < sectors; ++i) {
    std::fill_n(img.begin() + static_cast<std::ptrdiff_t>(i * kS), kS, static_cast<char>(i & 0xFF));
  }
  return img;
}

struct Seen {
  SectorNumber first;
  std::size_t sectors;
  bool unreadable;
  bool contentMatches;  // every sector holds its own number, or zeros when unreadable
};

// Answers every media-removed question with one fixed choice and counts how often it was asked;
// the count is atomic and read with load after the scan.
class CountingDecision final : public MediaRemovedDecision {
 public:
  explicit CountingDecision(MediaRemovedChoice choice) : choice_(choice) {}
  MediaRemovedChoice decide() override {
    ++asked;
    return choice_;
  }
  std::atomic<int> asked{0};

 private:
  MediaRemovedChoice choice_;
};

struct Recorder {
  std::vector<Seen> seen;
  // Returns true so the scan goes on; a length that is not a whole number of sectors counts as a
  // content mismatch.
  bool operator()(const ScannedBlock& b) {
    bool ok = b.bytes.size() % kS == 0;
    for (std::size_t i = 0; ok && i < b.bytes.size() / kS; ++i) {
      const auto want =
          b.unreadable ? std::byte{0} : static_cast<std::byte>((b.firstSector + i) & 0xFF);
      for (std::size_t j = 0; j < kS; ++j) ok = ok && b.bytes[i * kS + j] == want;
    }
    seen.push_back({b.firstSector, b.bytes.size() / kS, b.unreadable, ok});
    return true;
  }
};

struct ProgressLog final : ProgressSink {
  std::vector<std::pair<std::uint64_t, std::uint64_t>> calls;
  // Only done and total are kept; the third value is ignored.
  void progress(std::uint64_t done, std::uint64_t total, std::uint64_t) override {
    calls.emplace_back(done, total);
  }
};

// Every case runs with reads on the scan's own thread, with the read-ahead thread from the
// first block, and with the choice made from the first reads' speed.
class SequentialScanTest : public ::testing::TestWithParam<ReadAheadMode> {
 protected:
  // Default options, with only the read-ahead mode taken from the test parameter.
  ScanOptions modeOptions() const {
    ScanOptions options;
    options.readAhead = GetParam();
    return options;
  }
};

TEST_P(SequentialScanTest, ReadsAheadButHandsEveryBlockOverInOrder) {
  // Buffer counts from 1 to 9 must not change the order or the content of what the visitor sees.
  for (unsigned buffers : {1u, 2u, 3u, 4u, 9u}) {
    test::MemoryOpener opener;
    opener.set(numbered(1000));
    auto reader = ScanReader::open(opener, "m");
    ProgressLog progress;
    ScanOptions options = modeOptions();
    options.buffers = buffers;
    options.progress = &progress;
    Recorder rec;
    SequentialScan scan(*reader, options);
    const auto summary =
        scan.run({.first = 10, .end = 1000, .blockSectors = 64}, {}, std::ref(rec));
    EXPECT_EQ(summary.end, ScanEnd::Completed);
    // The 990 sectors from 10 to 1000 make 15 blocks of 64 (960 sectors) and a last block of 30,
    // starting at 10, 74, 138 and so on.
    ASSERT_EQ(rec.seen.size(), 16u) << buffers;  // 990 sectors: 15 of 64 and a short one of 30
    for (std::size_t k = 0; k < rec.seen.size(); ++k) {
      EXPECT_EQ(rec.seen[k].first, 10 + 64 * k);
      EXPECT_TRUE(rec.seen[k].contentMatches) << k;
    }
    EXPECT_EQ(rec.seen.back().sectors, 30u);
    EXPECT_EQ(summary.unreadableSectors, 0u);
    EXPECT_FALSE(summary.firstUnreadable);
    ASSERT_EQ(progress.calls.size(), 16u);
    // Progress counts sectors from the plan's first sector against the 990 in the plan, not
    // absolute positions.
    EXPECT_EQ(progress.calls.front(), std::make_pair(std::uint64_t{64}, std::uint64_t{990}));
    EXPECT_EQ(progress.calls.back(), std::make_pair(std::uint64_t{990}, std::uint64_t{990}));
  }
}

TEST_P(SequentialScanTest, ShortFinalBlockAndSparsePlans) {
  struct Case {
    ScanPlan plan;
    std::vector<std::pair<SectorNumber, std::size_t>> blocks;
  } cases[] = {
      {{.first = 0, .end = 100, .blockSectors = 512}, {{0, 100}}},
      {{.first = 0, .end = 1024, .blockSectors = 512}, {{0, 512}, {512, 512}}},
      {{.first = 5, .end = 5, .blockSectors = 512}, {}},
      // Two sectors at the start of every 100, the last cut at the end.
      {{.first = 0, .end = 301, .blockSectors = 2, .strideSectors = 100},
       {{0, 2}, {100, 2}, {200, 2}, {300, 1}}},
  };
  // An empty range such as 5..5 visits nothing. With a stride, only blockSectors sectors are read
  // at each step, and the last block is cut at the plan's end, so 300..301 gives one sector.
  for (const auto& c : cases) {
    test::MemoryOpener opener;
    opener.set(numbered(1024));
    auto reader = ScanReader::open(opener, "m");
    Recorder rec;
    SequentialScan(*reader, modeOptions()).run(c.plan, {}, std::ref(rec));
    ASSERT_EQ(rec.seen.size(), c.blocks.size());
    for (std::size_t k = 0; k < c.blocks.size(); ++k) {
      EXPECT_EQ(rec.seen[k].first, c.blocks[k].first);
      EXPECT_EQ(rec.seen[k].sectors, c.blocks[k].second);
      EXPECT_TRUE(rec.seen[k].contentMatches);
    }
  }
}

TEST_P(SequentialScanTest, ReadFailuresFollowThePolicy) {
  // Blocks of 10 sectors over 100; the reads at sectors 30 and 70 fail (once, or always).
  struct Case {
    const char* name;
    ReadFailurePolicy policy;
    MediaRemovedChoice choice;
    bool failOnce;
    std::uint64_t askFrom;
    ScanEnd end;
    std::size_t visited;
    std::set<SectorNumber> zeroed;
    std::uint64_t unreadable;
    std::optional<SectorNumber> first;
    int asked;
  } cases[] = {
      {"zero fill",
       ReadFailurePolicy::ZeroFill,
       {},
       false,
       0,
       ScanEnd::Completed,
       10,
       {30, 70},
       20,
       30,
       0},
      {"skip", ReadFailurePolicy::Skip, {}, false, 0, ScanEnd::Completed, 8, {}, 20, 30, 0},
      {"retry, fails again",
       ReadFailurePolicy::Retry,
       {},
       false,
       0,
       ScanEnd::Completed,
       10,
       {30, 70},
       20,
       30,
       0},
      {"retry, reads",
       ReadFailurePolicy::Retry,
       {},
       true,
       0,
       ScanEnd::Completed,
       10,
       {},
       0,
       std::nullopt,
       0},
      {"ask, dismissed",
       ReadFailurePolicy::Ask,
       MediaRemovedChoice::Dismissed,
       false,
       0,
       ScanEnd::Completed,
       10,
       {30, 70},
       20,
       30,
       2},
      {"ask, cancel",
       ReadFailurePolicy::Ask,
       MediaRemovedChoice::Cancel,
       false,
       0,
       ScanEnd::Cancelled,
       3,
       {},
       10,
       30,
       1},
      {"ask, retry reads",
       ReadFailurePolicy::Ask,
       MediaRemovedChoice::Retry,
       true,
       0,
       ScanEnd::Completed,
       10,
       {},
       0,
       std::nullopt,
       2},
      {"ask, retry fails",
       ReadFailurePolicy::Ask,
       MediaRemovedChoice::Retry,
       false,
       0,
       ScanEnd::Completed,
       10,
       {30, 70},
       20,
       30,
       2},
      // Near the end (fewer than 50 sectors left from the block) the block is zeros unasked.
      {"ask near the end",
       ReadFailurePolicy::Ask,
       MediaRemovedChoice::Cancel,
       false,
       50,
       ScanEnd::Cancelled,
       3,
       {},
       10,
       30,
       1},
      {"ask only far from the end",
       ReadFailurePolicy::Ask,
       MediaRemovedChoice::Dismissed,
       false,
       50,
       ScanEnd::Completed,
       10,
       {30, 70},
       20,
       30,
       1},
  };
  for (const auto& c : cases) {
    test::MemoryOpener opener;
    opener.set(numbered(100));
    // The hook can run on the read-ahead thread, so the per-sector failure counts are atomic; the
    // shared_ptr lets every copy of the hook share one array.
    auto failures = std::make_shared<std::array<std::atomic<int>, 100>>();
    opener.hook = [failures, once = c.failOnce](std::uint64_t offset) {
      const auto sector = offset / kS;
      if (sector != 30 && sector != 70) return true;
      // With failOnce, the first read of sector 30 or 70 sees 0 and fails, and the retry sees 1
      // and succeeds; without it, those reads always fail.
      return once ? (*failures)[sector]++ > 0 : false;
    };
    auto reader = ScanReader::openOrDefer(opener, "m");
    CountingDecision decision(c.choice);
    ScanOptions options = modeOptions();
    options.onFailure = c.policy;
    options.decision = &decision;
    // A failing block is asked about only when at least askFromSectorsLeft sectors remain from its
    // start. With 50, the failure at 30 (70 left) asks, while the one at 70 (30 left) is
    // zero-filled unasked; with 0 both ask.
    options.askFromSectorsLeft = c.askFrom;
    Recorder rec;
    const auto summary = SequentialScan(*reader, options)
                             .run({.first = 0, .end = 100, .blockSectors = 10}, {}, std::ref(rec));
    // Skip visits 8 of the 10 blocks but still counts 20 unreadable sectors. A cancel at 30 leaves
    // 3 visited blocks, counts the 10 sectors of the failed block, and sets cancelledAt to 30.
    EXPECT_EQ(summary.end, c.end) << c.name;
    EXPECT_EQ(rec.seen.size(), c.visited) << c.name;
    std::set<SectorNumber> zeroed;
    for (const auto& s : rec.seen) {
      EXPECT_TRUE(s.contentMatches) << c.name << " block " << s.first;
      if (s.unreadable) zeroed.insert(s.first);
    }
    EXPECT_EQ(zeroed, c.zeroed) << c.name;
    EXPECT_EQ(summary.unreadableSectors, c.unreadable) << c.name;
    EXPECT_EQ(summary.firstUnreadable, c.first) << c.name;
    EXPECT_EQ(decision.asked.load(), c.asked) << c.name;
    if (c.end == ScanEnd::Cancelled) {
      EXPECT_EQ(summary.cancelledAt, SectorNumber{30}) << c.name;
    }
  }
}

TEST_P(SequentialScanTest, SourceThatCannotBeOpenedAsksForEveryBlockEvenNearTheEnd) {
  test::MemoryOpener opener;
  opener.set(numbered(40));
  // The single open fails, so the reader is returned unopened and no read can succeed.
  opener.openHook = [] { return false; };
  auto reader = ScanReader::openOrDefer(opener, "m");
  ASSERT_FALSE(reader->isOpen());
  CountingDecision decision(MediaRemovedChoice::Dismissed);
  ScanOptions options = modeOptions();
  options.onFailure = ReadFailurePolicy::Ask;
  options.decision = &decision;
  // The 40-sector source is far below 1000, so a failing but open source would get no question,
  // yet the unopened one is asked once for each of its 4 blocks.
  options.askFromSectorsLeft = 1000;
  Recorder rec;
  const auto summary = SequentialScan(*reader, options)
                           .run({.first = 0, .end = 40, .blockSectors = 10}, {}, std::ref(rec));
  EXPECT_EQ(decision.asked.load(), 4);
  EXPECT_EQ(summary.unreadableSectors, 40u);
  EXPECT_EQ(summary.firstUnreadable, SectorNumber{0});
}

TEST_P(SequentialScanTest, StopMidRangeEndsPromptlyAndVisitsNoMore) {
  // A slow source: every read takes 20 ms. Stop after the third block.
  test::MemoryOpener opener;
  opener.set(numbered(10000));
  std::atomic<int> reads{0};
  // Each read takes 20 ms, so a scan that ignored the stop would read far more than ten blocks.
  opener.hook = [&reads](std::uint64_t) {
    ++reads;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return true;
  };
  auto reader = ScanReader::open(opener, "m");
  std::stop_source stop;
  Recorder rec;
  auto visit = [&](const ScannedBlock& b) {
    rec(b);
    // The stop is requested inside the third visit, so no fourth block may reach the visitor.
    if (rec.seen.size() == 3) stop.request_stop();
    return true;
  };
  const auto summary =
      SequentialScan(*reader, modeOptions())
          .run({.first = 0, .end = 10000, .blockSectors = 10}, stop.get_token(), visit);
  EXPECT_EQ(summary.end, ScanEnd::Stopped);
  EXPECT_EQ(rec.seen.size(), 3u);
  // Fewer than ten reads in all shows that the read-ahead stopped along with the scan.
  EXPECT_LT(reads.load(), 10);  // the read-ahead stopped too
}

TEST_P(SequentialScanTest, StopFromAnotherThreadWhileWaitingForARead) {
  // From the third block on every read takes 200 ms; the stop comes from another thread
  // while the scan waits for one. It ends after that read, not after the eight still left.
  test::MemoryOpener opener;
  opener.set(numbered(100));
  std::atomic<int> reads{0};
  // Reads from sector 20 on, the third block onwards, take 200 ms each.
  opener.hook = [&reads](std::uint64_t offset) {
    ++reads;
    if (offset >= 20 * kS) std::this_thread::sleep_for(std::chrono::milliseconds(200));
    return true;
  };
  auto reader = ScanReader::open(opener, "m");
  std::stop_source stop;
  // Declared after stop, so the jthread destructor joins it before stop goes out of scope.
  std::jthread stopper;
  Recorder rec;
  auto visit = [&](const ScannedBlock& b) {
    rec(b);
    if (rec.seen.size() == 2) {
      // Started in the second visit, the stop comes about 50 ms later, while the scan waits on a
      // 200 ms read.
      stopper = std::jthread([&stop] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        stop.request_stop();
      });
    }
    return true;
  };
  const auto summary =
      SequentialScan(*reader, modeOptions())
          .run({.first = 0, .end = 100, .blockSectors = 10}, stop.get_token(), visit);
  EXPECT_EQ(summary.end, ScanEnd::Stopped);
  EXPECT_LE(rec.seen.size(), 3u);
  // Fewer than six reads shows the scan did not go on through the eight blocks still left, which
  // would take about 1.6 s.
  EXPECT_LT(reads.load(), 6);
}

TEST_P(SequentialScanTest, VisitorEndsTheScan) {
  test::MemoryOpener opener;
  opener.set(numbered(100));
  auto reader = ScanReader::open(opener, "m");
  int visits = 0;
  // The visitor returns false on its fourth call, so the scan ends after the block at 30.
  const auto summary = SequentialScan(*reader, modeOptions())
                           .run({.first = 0, .end = 100, .blockSectors = 10}, {},
                                [&](const ScannedBlock&) { return ++visits < 4; });
  EXPECT_EQ(summary.end, ScanEnd::EndedByVisitor);
  EXPECT_EQ(visits, 4);
  EXPECT_EQ(summary.blocksVisited, 4u);
}

TEST_P(SequentialScanTest, EveryVisitorSeesEveryBlockUntilOneEndsTheScan) {
  test::MemoryOpener opener;
  opener.set(numbered(100));
  auto reader = ScanReader::open(opener, "m");
  Recorder first, second;
  // The last visitor returns false for the block at 50, the sixth; the two recorders come before
  // it in the array and still see that block.
  const ScanVisitor visitors[] = {std::ref(first), std::ref(second),
                                  [](const ScannedBlock& b) { return b.firstSector < 50; }};
  const auto summary = SequentialScan(*reader, modeOptions())
                           .run({.first = 0, .end = 100, .blockSectors = 10}, {},
                                std::span<const ScanVisitor>(visitors));
  EXPECT_EQ(summary.end, ScanEnd::EndedByVisitor);
  EXPECT_EQ(first.seen.size(), 6u);
  EXPECT_EQ(second.seen.size(), 6u);
  EXPECT_EQ(second.seen.back().first, 50u);
}

TEST_P(SequentialScanTest, ProgressInBlocksForASparseScan) {
  test::MemoryOpener opener;
  opener.set(numbered(1000));
  auto reader = ScanReader::open(opener, "m");
  ProgressLog progress;
  ScanOptions options = modeOptions();
  options.progress = &progress;
  // Blocks of 2 sectors every 300 sectors over 1000 start at 0, 300, 600 and 900, so progress
  // counts from 1 to 4 of 4 blocks.
  SequentialScan(*reader, options)
      .run({.first = 0,
            .end = 1000,
            .blockSectors = 2,
            .strideSectors = 300,
            .progressInBlocks = true},
           {}, [](const ScannedBlock&) { return true; });
  using P = std::pair<std::uint64_t, std::uint64_t>;
  EXPECT_EQ(progress.calls, (std::vector<P>{{1, 4}, {2, 4}, {3, 4}, {4, 4}}));
}

TEST(SequentialScanAutoTest, ASlowSourceIsReadAheadAfterTheFirstBlocks) {
  test::MemoryOpener opener;
  opener.set(numbered(64 * 20));
  std::mutex m;
  std::vector<std::thread::id> readers;
  // The hook runs on both the scan's thread and the read-ahead thread, so the mutex guards the
  // list of thread ids.
  opener.hook = [&](std::uint64_t) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));  // 32 KiB in 2 ms: a slow disk
    std::lock_guard lock(m);
    readers.push_back(std::this_thread::get_id());
    return true;
  };
  auto reader = ScanReader::open(opener, "m");
  Recorder rec;
  const auto summary =
      SequentialScan(*reader, {}).run({.first = 0, .end = 64 * 20, .blockSectors = 64}, {},
                                      std::ref(rec));
  EXPECT_EQ(summary.end, ScanEnd::Completed);
  ASSERT_EQ(rec.seen.size(), 20u);
  for (std::size_t k = 0; k < rec.seen.size(); ++k) {
    EXPECT_EQ(rec.seen[k].first, 64 * k);
    EXPECT_TRUE(rec.seen[k].contentMatches) << k;
  }
  ASSERT_EQ(readers.size(), 20u);
  // With default options the first eight reads stay on the calling thread; once they prove slow,
  // the other twelve run on another thread.
  for (std::size_t k = 0; k < 8; ++k) EXPECT_EQ(readers[k], std::this_thread::get_id()) << k;
  for (std::size_t k = 8; k < 20; ++k) EXPECT_NE(readers[k], std::this_thread::get_id()) << k;
}

INSTANTIATE_TEST_SUITE_P(ReadAhead, SequentialScanTest,
                         ::testing::Values(ReadAheadMode::Never, ReadAheadMode::Always,
                                           ReadAheadMode::Auto));

}  // namespace
}  // namespace quendrix::storage
