/*
 * Implements the read command. It validates --count, resolves the source, checks the range against
 * a known size and reads the sectors into one buffer. hexDump then prints each row with its byte
 * offset, sixteen hex bytes split into two groups of eight, and their printable ASCII.
 */
#include <cstdio>
#include <ostream>
#include <vector>

#include "commands.hpp"
#include "decimal_option.hpp"
#include "source_arg.hpp"
#include "storage/read_sectors.hpp"

namespace quendrix::cli {
namespace {

void hexDump(std::ostream& out, std::uint64_t baseOffset, const std::vector<std::byte>& data) {
  char line[100];
  for (std::size_t row = 0; row < data.size(); row += 16) {
    // The offset is the absolute byte position; for example, sector 2048 starts at 2048 × 512 =
    // 1048576, printed as 000000100000.
    int n = std::snprintf(line, sizeof line, "%012llx ",
                          static_cast<unsigned long long>(baseOffset + row));
    std::string ascii;
    for (std::size_t i = 0; i < 16; ++i) {
      const auto b = std::to_integer<unsigned>(data[row + i]);
      n += std::snprintf(line + n, sizeof line - static_cast<std::size_t>(n), "%s%02x",
                         i == 8 ? "  " : " ", b);
      // Bytes outside printable ASCII, 0x20 to 0x7E, show as '.'.
      ascii += (b >= 0x20 && b < 0x7F) ? static_cast<char>(b) : '.';
    }
    out << line << "  |" << ascii << "|\n";
  }
}

}  // namespace

void addReadCommand(CLI::App& app, CliContext& ctx) {
  auto* cmd = app.add_subcommand("read", "Hex-dump sectors of a disk, partition or image");
  auto source = std::make_shared<std::string>();
  auto sectorOption = std::make_shared<std::optional<std::uint64_t>>();
  auto countOption = std::make_shared<std::optional<std::uint64_t>>();
  cmd->add_option("SOURCE", *source, "Image file, block device or disk:N")->required();
  addDecimalOption(*cmd, "--sector", *sectorOption, "First sector")->required();
  addDecimalOption(*cmd, "--count", *countOption, "Number of sectors, 1 to 65536 (default 1)");
  cmd->callback([&ctx, source, sectorOption, countOption] {
    const std::uint64_t sector = sectorOption->value_or(0);
    const std::uint64_t count = countOption->value_or(1);
    // The count is checked before the source is opened, so a bad count fails as a usage error
    // without touching any device.
    if (count < 1 || count > 65536) {
      fail(ctx, kExitUsage, "--count: " + std::to_string(count) + " is not from 1 to 65536");
      return;
    }
    auto resolved = resolveSource(ctx, *source);
    if (!resolved) return;
    // Comparing count with totalSectors - sector avoids overflowing sector + count; for example,
    // with 1000 sectors, sector 990 and count 20 the check fails and names sector 1000, the first
    // one past the end.
    if (resolved->sizeKnown &&
        (sector >= resolved->totalSectors || count > resolved->totalSectors - sector)) {
      const std::uint64_t past = sector >= resolved->totalSectors ? sector : resolved->totalSectors;
      fail(ctx, kExitFailure, sectorBeyondEnd("sector", past, *resolved));
      return;
    }
    std::vector<std::byte> buffer(static_cast<std::size_t>(count) * storage::kSectorSize);
    // The 32-bit cast keeps every value, since count is at most 65536.
    if (!storage::ReadSectors(openerOf(ctx), static_cast<std::uint32_t>(count), resolved->path,
                              sector, buffer)) {
      fail(ctx, kExitFailure, "cannot read sector " + std::to_string(sector));
      return;
    }
    hexDump(*ctx.out, storage::sectorToByte(sector), buffer);
    ctx.exitCode = kExitOk;
  });
}

}  // namespace quendrix::cli
