#include "storage/dynamic_disk.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <span>

#include "posix_raw_device.hpp"
#include "storage/crc32.hpp"
#include "support/require_fixture.hpp"
#include "support/temp_dir.hpp"
#include "support/test_paths.hpp"

namespace quendrix::storage {
namespace {

TEST(DynamicDiskTest, MbrAndGptTablesWithAndWithoutDynamicPartitions) {
  const auto dir = test::fixtureDir() / "volumes";
  QUENDRIX_REQUIRE_FIXTURE(dir / "gpt_dynamic.img");
  platform::PosixDeviceOpener opener;
  const std::vector<std::pair<std::string, bool>> cases = {
      {"mbr_dynamic.img", true}, {"mbr_plain.img", false}, {"gpt_dynamic.img", true},
      {"gpt_plain.img", false},  {"fat32.img", false},     {"missing.img", false}};
  for (const auto& [name, dynamic] : cases) {
    EXPECT_EQ(holdsDynamicDiskPartition(opener, (dir / name).string()), dynamic) << name;
  }
}

// Header values from disk are bounded even when the header's CRC vouches for them; a
// primary header that is refused leaves the backup at the disk's end to answer.
TEST(DynamicDiskTest, HostileGptHeaderIsBounded) {
  const auto source = test::fixtureDir() / "volumes" / "gpt_dynamic.img";
  QUENDRIX_REQUIRE_FIXTURE(source);
  test::TempDir dir;
  const std::string original = test::readFile(source);
  const auto patch = [](std::string& bytes, std::size_t at, std::uint64_t value, int width) {
    for (int i = 0; i < width; ++i) bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
  };
  const auto reseal = [&patch](std::string& bytes) {
    patch(bytes, 512 + 16, 0, 4);
    const auto header = std::as_bytes(std::span(bytes)).subspan(512, 92);
    patch(bytes, 512 + 16, crc32(header), 4);
  };
  struct Case {
    std::string name;
    std::uint64_t offset;
    std::uint64_t value;
    int width;
  };
  // Entry array far beyond the end, a huge count, an absurd entry size.
  const std::vector<Case> cases = {{"far.img", 72, 0xFFFFFFFFFFull, 8},
                                   {"many.img", 80, 0xFFFFFFFFu, 4},
                                   {"wide.img", 84, 0x7FFFFFF8u, 4}};
  platform::PosixDeviceOpener opener;
  for (const auto& c : cases) {
    std::string bytes = original;
    patch(bytes, 512 + c.offset, c.value, c.width);
    reseal(bytes);
    test::writeFile(dir / c.name, bytes);
    EXPECT_TRUE(holdsDynamicDiskPartition(opener, (dir / c.name).string())) << c.name << " backup";
    bytes.replace(bytes.size() - 512, 8, 8, '\0');  // the backup header's signature
    test::writeFile(dir / c.name, bytes);
    EXPECT_FALSE(holdsDynamicDiskPartition(opener, (dir / c.name).string())) << c.name;
  }
}

}  // namespace
}  // namespace quendrix::storage
