#pragma once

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

}  // namespace quendrix::cli
