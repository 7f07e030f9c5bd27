#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "cli_context.hpp"
#include "storage/source_resolver.hpp"

namespace quendrix::cli {

using storage::ResolvedSource;

// Resolves SOURCE (image file, block device or disk:N) against this machine's disks and opens
// it once to learn its size. Prints the reason, sets the exit code and returns nullopt when it
// cannot.
std::optional<ResolvedSource> resolveSource(CliContext& ctx, const std::string& text);

// "start sector S is beyond the end of SOURCE (N sectors)", what is refused when a sector
// number lies past the source.
std::string sectorBeyondEnd(const std::string& what, std::uint64_t sector,
                            const ResolvedSource& source);

}  // namespace quendrix::cli
