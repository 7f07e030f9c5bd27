// The commands reach the machine only through the platform services they are given.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <future>

#include "commands.hpp"
#include "support/cli_run.hpp"
#include "support/fake_platform.hpp"
#include "support/temp_dir.hpp"

namespace quendrix::cli {
namespace {

using namespace std::chrono_literals;

// Builds run options whose platform factory makes a new FakePlatform and applies setUp to it on
// every run. Options reused for several runs therefore give each run the same fresh fakes. setUp
// is captured by value so it outlives this call, and quiet keeps progress text out of the output
// being compared.
test::CliRunOptions on(std::function<void(test::FakePlatform&)> setUp) {
  test::CliRunOptions o;
  o.quiet = true;
  o.platform = [setUp] {
    auto platform = std::make_unique<test::FakePlatform>();
    setUp(*platform);
    return platform;
  };
  return o;
}

TEST(PlatformWiringTest, DrivesListsThePlatformsDisksAndVolumes) {
  const auto r = test::runQuendrix(
      {"drives"}, on([](test::FakePlatform& p) {
        // One removable disk of 8 << 30 bytes, which the listing shows as 8.00 GB.
        p.diskFacts.facts = {test::fakeDisk(0, storage::MediaType::Removable, 8ull << 30)};
        storage::VolumeFacts v;
        v.rootPath = "/media/card";
        v.fileSystem = "FAT32";
        v.label = "CARD";
        p.volumeFacts.facts = {v};
      }));
  ASSERT_EQ(r.code, kExitOk) << r.err;
  // The whole output is compared, so any change to indentation or spacing fails here; the volume
  // has no size set, so it prints as Unknown Size.
  EXPECT_EQ(r.out,
            "My Computer\n  Physical Drives\n    Removable Media (Disk0 - 8.00 GB)  (/dev/disk0)\n"
            "  Logical Drives\n    /media/card (Unknown Size  - CARD - FAT32)\n");
}

TEST(PlatformWiringTest, DiskNumbersComeFromThePlatformsDisks) {
  const auto options = on([](test::FakePlatform& p) {
    // Two platform disk paths make disk:0 and disk:1 valid, and disk:2 not.
    p.diskPaths = {"/dev/first", "/dev/second"};
    std::string image(4 * 512, '\0');
    // Marks sector 1 so its hex dump shows the text after the separator.
    image.replace(512, 6, "SECOND");
    p.memory.set(image);
  });
  const auto r = test::runQuendrix({"read", "disk:1", "--sector", "1"}, options);
  ASSERT_EQ(r.code, kExitOk) << r.err;
  EXPECT_NE(r.out.find("|SECOND"), std::string::npos) << r.out;
  const auto none = test::runQuendrix({"read", "disk:2", "--sector", "0"}, options);
  EXPECT_EQ(none.code, kExitFailure);
  EXPECT_NE(none.err.find("no disk number 2 on this machine"), std::string::npos) << none.err;
  // An image file gets the number after the platform's disks.
  const auto json = test::runQuendrix({"partitions", "/images/card.img", "--json"}, options);
  // With two platform disks, an image file takes number 2.
  EXPECT_NE(json.out.find(R"("number":2,"name":"Disk2")"), std::string::npos) << json.out;
}

TEST(PlatformWiringTest, WatchPrintsThePlatformsDeviceEvents) {
  auto options = on([](test::FakePlatform& p) {
    p.events = {{storage::DeviceChange::Arrival, "sdx", "/dev/sdx", "disk"},
                {storage::DeviceChange::Removal, "sdx1", "/dev/sdx1", "partition"}};
  });
  // The run is stopped after 100 ms as if by Ctrl-C, so the expected exit code is the interrupted
  // one, with both events printed in order in lower case.
  options.stopAfter = 100ms;
  const auto r = test::runQuendrix({"watch"}, options);
  EXPECT_EQ(r.code, kExitInterrupted) << r.err;
  EXPECT_EQ(r.out, "arrival /dev/sdx (disk)\nremoval /dev/sdx1 (partition)\n");
}

// A user who may not read the disks hears which ones and how to get access.
TEST(PlatformWiringTest, DisksThatMayNotBeReadAreNamedWithTheWayToAccess) {
  auto options = on([](test::FakePlatform& p) {
    p.diskPaths = {"/dev/sdz"};
    p.diskFacts.facts = {test::fakeDisk(0, storage::MediaType::Fixed, 8ull << 30)};
    p.diskFacts.facts[0].path = "/dev/sdz";
    // Every open of the fake source fails with permission denied, as when the user may not read
    // the disk.
    p.memory.openHook = [] { return false; };
    p.memory.openFailure = std::errc::permission_denied;
  });
  const auto drives = test::runQuendrix({"drives"}, options);
  // drives still succeeds: the disk is listed from its facts, and only its partitions are skipped,
  // with the hint on stderr.
  EXPECT_EQ(drives.code, kExitOk) << drives.err;
  EXPECT_NE(drives.out.find("(Disk0 - 8.00 GB)  (/dev/sdz)"), std::string::npos) << drives.out;
  EXPECT_NE(drives.err.find("quendrix: partitions not listed, these disks could not be read: "
                            "/dev/sdz (Permission denied); run with sudo, or join the 'disk' "
                            "group\n"),
            std::string::npos)
      << drives.err;
  // Both the device path and the disk number must lead to the same refusal and the same hint.
  for (const char* source : {"/dev/sdz", "disk:0"}) {
    const auto read = test::runQuendrix({"read", source, "--sector", "0"}, options);
    EXPECT_EQ(read.code, kExitFailure);
    EXPECT_NE(read.err.find("cannot open /dev/sdz for reading: Permission denied (reading a disk "
                            "needs root: run with sudo, or add yourself to the 'disk' group)"),
              std::string::npos)
        << read.err;
  }
}

// A source that does not tell its size is searched up to the end sector the user gives.
TEST(PlatformWiringTest, ASourceOfUnknownSizeNeedsAnEnd) {
  auto options = on([](test::FakePlatform& p) {
    p.memory.set(std::string(64 * 512, '\0'));
    // The fake source opens but does not report its size.
    p.memory.tellsSize = false;
  });
  test::TempDir dest;
  auto r = test::runQuendrix({"photo", "/dev/stream", "--dest", dest.path().string()}, options);
  EXPECT_EQ(r.code, kExitUsage);
  EXPECT_NE(r.err.find("the size of /dev/stream is unknown; give the end sector with --end"),
            std::string::npos)
      << r.err;
  // With --end 64, the all-zero source is searched and nothing is found; the usage error above
  // must not recur.
  r = test::runQuendrix(
      {"photo", "/dev/stream", "--dest", dest.path().string(), "--end", "64", "--no-thorough"},
      options);
  EXPECT_EQ(r.code, kExitOk) << r.err;
  EXPECT_NE(r.out.find("Photo Search: 0 files"), std::string::npos) << r.out;
}

// A FIFO given as SOURCE is refused at once instead of waiting for a writer for ever.
TEST(PlatformWiringTest, AFifoSourceIsRefusedAtOnce) {
  test::TempDir dir;
  const std::string fifo = (dir / "fifo").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // The command runs on another thread, so a blocking open cannot hang the test itself.
  auto run = std::async(std::launch::async, [&] {
    return test::runQuendrix({"read", fifo, "--sector", "0"});
  });
  if (run.wait_for(10s) != std::future_status::ready) {
    // If the command is stuck waiting for a writer, opening the write end without blocking lets
    // its open return, so the future can be waited on before failing; the descriptor is closed
    // only if that open succeeded.
    const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    run.wait();
    if (writer >= 0) ::close(writer);
    FAIL() << "the FIFO blocked the command";
  }
  const auto r = run.get();
  EXPECT_EQ(r.code, kExitFailure);
  EXPECT_NE(r.err.find("cannot open " + fifo + " for reading"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace quendrix::cli
