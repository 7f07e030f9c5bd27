/*
 * Checks that volumeSerialAt reads the same serial from FAT16, FAT32 and NTFS fixture images as
 * blkid prints for them. It also checks that a missing file or a sector that is no boot sector
 * yields no serial.
 */
#include "storage/volume_serial.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

#include "posix_raw_device.hpp"
#include "support/require_fixture.hpp"
#include "support/test_paths.hpp"

namespace quendrix::storage {
namespace {

// The serial as the volume tools print it: blkid's UUID "1234-ABCD" for FAT, the 16 hex digits
// of the NTFS serial.
std::string blkidUuid(const std::string& path) {
  // The -p flag probes the image directly, and stderr is discarded, so a missing tool or an
  // unknown image leaves the output empty.
  const std::string command = "blkid -p -o value -s UUID '" + path + "' 2>/dev/null";
  std::string out;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    std::array<char, 128> buffer{};
    while (std::fgets(buffer.data(), buffer.size(), pipe) != nullptr) out += buffer.data();
    ::pclose(pipe);
  }
  while (!out.empty() && (out.back() == '\n' || out.back() == '-')) out.pop_back();
  // Dropping the dashes turns the FAT form 1234-ABCD into 1234ABCD, the form that hex() produces.
  std::erase(out, '-');
  return out;
}

// The result has a fixed width, upper case and zero padding on the left, and bits beyond digits *
// 4 are dropped, so hex(0x1AB, 2) gives AB.
std::string hex(std::uint64_t v, int digits) {
  std::string s(static_cast<std::size_t>(digits), '0');
  for (int i = digits - 1; i >= 0; --i, v >>= 4)
    s[static_cast<std::size_t>(i)] = "0123456789ABCDEF"[v & 15];
  return s;
}

TEST(VolumeSerial, AsTheVolumeToolsReadIt) {
  struct Case {
    const char* image;
    int digits;
  };
  for (const auto& c :
       {Case{"fat/fat16.img", 8}, Case{"fat/fat32.img", 8}, Case{"ntfs/tree.img", 16}}) {
    const auto path = (test::fixtureDir() / c.image).string();
    // NTFS is skipped where the fixture directory holds a fuse-unavailable marker.
    if (std::string(c.image).starts_with("ntfs") &&
        std::filesystem::exists(test::fixtureDir() / "ntfs" / "fuse-unavailable")) {
      continue;
    }
    QUENDRIX_REQUIRE_FIXTURE(path);
    platform::PosixDeviceOpener opener;
    const auto serial = volumeSerialAt(opener, path, 0);
    ASSERT_TRUE(serial.has_value()) << c.image;
    EXPECT_EQ(hex(*serial, c.digits), blkidUuid(path)) << c.image;
  }
  platform::PosixDeviceOpener opener;
  EXPECT_EQ(volumeSerialAt(opener, (test::fixtureDir() / "no-such.img").string(), 0), std::nullopt);
  // A sector that is no boot sector has no serial.
  std::array<std::byte, 512> zeros{};
  EXPECT_EQ(bootSectorSerial(zeros), std::nullopt);
}

}  // namespace
}  // namespace quendrix::storage
