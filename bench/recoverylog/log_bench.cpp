// The recovery-log bench's driver: times, in one process, each part of what a log replaces and
// what it costs, over a FAT or NTFS image:
//   scan     the Basic Search alone
//   encode   building the log's bytes from the scanned model
//   write    writing them to a temporary file, fsync and rename (the log's file target)
//   load     reading the log file, parsing it and rebuilding the tree and the entry table
//   list     opening every folder and printing every file, as `basic --all` does (into memory),
//            once after the scan (list-scan) and once after the load (list-load)
// With --cold the page cache is dropped (sync; echo 3 > /proc/sys/vm/drop_caches, as root)
// before each timed part, so that the scan pays for its disk reads and the load for reading
// the log. Each part is timed ROUNDS times; the best time is printed:
//   <part> best <seconds> (<rounds> rounds)
// and a last line says whether both listings printed the same text.
// Usage: log_bench IMAGE LOG [ROUNDS] [--cold]
#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "../bench_support.hpp"
#include "cli_context.hpp"
#include "folder_results.hpp"
#include "fsrecovery/basic_search.hpp"
#include "fsrecovery/dir_name_counter.hpp"
#include "fsrecovery/fat_listing.hpp"
#include "fsrecovery/ntfs_listing.hpp"
#include "platform_factory.hpp"
#include "posix_raw_device.hpp"
#include "progress_sink.hpp"
#include "recoverylog/basic_search_log.hpp"
#include "recoverylog/load_decisions.hpp"
#include "recoverylog/log_encoder.hpp"
#include "recoverylog/log_loader.hpp"
#include "recoverylog/media_check.hpp"
#include "storage/source_kind.hpp"
#include "storage/volume.hpp"
#include "storage/volume_serial.hpp"

namespace {

using namespace quendrix;

class Yes final : public recoverylog::LoadDecisions {
 public:
  bool switchMode(std::string_view) override { return false; }
  bool continueWithMovedMedia(std::string_view) override { return true; }
};

// Output thrown away as /dev/null takes it, kept only as a hash and a length so that two
// listings can be compared.
class HashingBuffer final : public std::streambuf {
 public:
  std::uint64_t hash() const { return hash_; }
  std::uint64_t length() const { return length_; }

 protected:
  std::streamsize xsputn(const char* text, std::streamsize n) override {
    for (std::streamsize i = 0; i < n; ++i) add(text[i]);
    return n;
  }
  int_type overflow(int_type c) override {
    if (!traits_type::eq_int_type(c, traits_type::eof())) add(traits_type::to_char_type(c));
    return traits_type::not_eof(c);
  }

 private:
  void add(char c) {
    hash_ = (hash_ ^ static_cast<unsigned char>(c)) * 0x100000001B3ull;
    ++length_;
  }
  std::uint64_t hash_ = 0xCBF29CE484222325ull;
  std::uint64_t length_ = 0;
};

bool cold = false;

void dropCaches() {
  if (!cold) return;
  ::sync();
  std::ofstream drop("/proc/sys/vm/drop_caches");
  drop << "3\n" << std::flush;
  if (!drop) {
    std::fprintf(stderr, "cannot drop the page cache (not root?)\n");
    std::exit(1);
  }
}

// Seconds the call takes, after the page cache is dropped when --cold is given.
double timed(const std::function<void()>& call) {
  dropCaches();
  const auto start = std::chrono::steady_clock::now();
  call();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Every folder opened and every file printed, as `basic --all` prints them; the hash and the
// length of the text.
std::pair<std::uint64_t, std::uint64_t> listEverything(
    platform::PosixDeviceOpener& opener, const fsrecovery::BasicSearchRequest& request,
    const fsrecovery::BasicSearchOutcome& outcome, fsrecovery::RecoveredItemModel& model,
    const bench::FixedClock& clock) {
  auto volume =
      storage::Volume::open(opener, request.devicePath, request.firstSector, request.sectorCount);
  if (!volume) {
    std::fprintf(stderr, "cannot open %s\n", request.devicePath.c_str());
    std::exit(1);
  }
  const bool ntfs = request.fileSystemType == "NTFS";
  std::unique_ptr<fsrecovery::FolderListing> listing;
  if (ntfs) {
    listing = std::make_unique<fsrecovery::NtfsListing>(model, clock);
  } else {
    listing = std::make_unique<fsrecovery::FatListing>(*volume, outcome.params, model, clock);
  }
  HashingBuffer printed;
  std::ostream out(&printed);
  std::ostringstream err;
  cli::CliContext ctx;
  ctx.out = &out;
  ctx.err = &err;
  cli::reportFolderResults(ctx, model, *listing,
                           ntfs ? fsrecovery::FolderTimes::Ntfs : fsrecovery::FolderTimes::Fat,
                           clock, {false, std::nullopt, true, false, {}}, false, "", {});
  return {printed.hash(), printed.length()};
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  cold = std::erase(args, std::string("--cold")) > 0;
  if (args.size() < 2) {
    std::fprintf(stderr, "usage: log_bench IMAGE LOG [ROUNDS] [--cold]\n");
    return 2;
  }
  const std::string image = args[0];
  const std::string logPath = args[1];
  const int rounds = args.size() > 2 ? std::max(1, std::atoi(args[2].c_str())) : 3;

  platform::PosixDeviceOpener opener;
  bench::FixedClock clock;
  bench::StderrReporter reporter;
  NullProgressSink progress;
  const std::string type = storage::volumeFileSystemAt(opener, image);
  const auto probe = opener.open(image);
  const auto size = probe ? probe->sizeBytes() : std::nullopt;
  if (!size || type.empty()) {
    std::fprintf(stderr, "%s: no FAT or NTFS volume\n", image.c_str());
    return 1;
  }
  const fsrecovery::BasicSearchRequest request{image, 0, *size / 512, type};

  std::map<std::string, double> best;
  auto keep = [&best](const std::string& part, double seconds) {
    const auto it = best.find(part);
    if (it == best.end() || seconds < it->second) best[part] = seconds;
  };
  bool sameListing = true;
  std::uint64_t folders = 0, logBytes = 0;
  for (int r = 0; r < rounds; ++r) {
    fsrecovery::RecoveredItemModel scanned;
    fsrecovery::DirNameCounter dirNames;
    fsrecovery::BasicSearchOutcome outcome;
    keep("scan", timed([&] {
           fsrecovery::BasicSearch search(opener, scanned, dirNames, clock, reporter);
           outcome = search.run(request, progress, {});
         }));
    folders = scanned.nodes().size();

    const std::uint64_t serial = storage::volumeSerialAt(opener, image, 0).value_or(0);
    recoverylog::ChosenMedia chosen{.driveKind = "Hard Disk",
                                    .kind = recoverylog::MediaIdentity::Kind::Physical,
                                    .description = image + " ( " + type + " )"};
    const auto header = recoverylog::basicSearchLogHeader(chosen, request, outcome, serial);
    std::string bytes;
    keep("encode", timed([&] { bytes = recoverylog::encodeRecoveryLog(header, scanned); }));
    logBytes = bytes.size();
    keep("write", timed([&] {
           std::error_code ec;
           auto target = platform::makeLogFileTarget(logPath, ec);
           if (!target ||
               !target->write({reinterpret_cast<const std::byte*>(bytes.data()), bytes.size()}) ||
               !target->commit()) {
             std::fprintf(stderr, "cannot write %s\n", logPath.c_str());
             std::exit(1);
           }
         }));

    fsrecovery::RecoveredItemModel loaded;
    recoverylog::LoadOutcome outcomeOfLoad;
    keep("load", timed([&] {
           std::ifstream file(logPath, std::ios::binary | std::ios::ate);
           std::string read(static_cast<std::size_t>(file.tellg()), '\0');
           file.seekg(0);
           file.read(read.data(), static_cast<std::streamsize>(read.size()));
           recoverylog::AttachedMediaCheck media(opener, std::vector<std::string>{},
                                                 std::vector<std::string>{});
           Yes yes;
           outcomeOfLoad = recoverylog::loadRecoveryLog(
               {reinterpret_cast<const std::byte*>(read.data()), read.size()},
               recoverylog::LogMode::Basic, yes, media, loaded, progress, {});
         }));
    if (outcomeOfLoad.result != recoverylog::LoadOutcome::Result::Loaded) {
      std::fprintf(stderr, "the log did not load: %s\n", outcomeOfLoad.message.c_str());
      return 1;
    }
    const auto loadedOutcome = recoverylog::basicSearchOutcomeOf(outcomeOfLoad.header, loaded);
    const auto loadedRequest = recoverylog::basicSearchRequestOf(outcomeOfLoad.header);

    std::pair<std::uint64_t, std::uint64_t> afterScan, afterLoad;
    keep("list-scan",
         timed([&] { afterScan = listEverything(opener, request, outcome, scanned, clock); }));
    keep("list-load", timed([&] {
           afterLoad = listEverything(opener, loadedRequest, loadedOutcome, loaded, clock);
         }));
    sameListing = sameListing && afterScan == afterLoad && afterScan.second > 0;
  }

  std::printf("cache %s, %s volume, %llu folders, log %.1f MiB\n", cold ? "cold" : "warm",
              type.c_str(), static_cast<unsigned long long>(folders), logBytes / 1048576.0);
  for (const char* part : {"scan", "encode", "write", "load", "list-scan", "list-load"}) {
    std::printf("%-9s best %.4f s (%d rounds)\n", part, best[part], rounds);
  }
  std::printf("listing after the scan and after the load: %s\n",
              sameListing ? "equal" : "different");
  return 0;
}
