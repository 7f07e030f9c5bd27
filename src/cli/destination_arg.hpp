#pragma once

#include <string>

#include "cli_context.hpp"

namespace quendrix::cli {

// The --dest folder, taken exactly as given. Prints the reason and returns false when it does
// not exist or is not a folder (usage, 2), or when no file can be made in it (1), so that a
// search never starts towards a place it cannot write.
bool checkDestinationArg(CliContext& ctx, const std::string& destination);

}  // namespace quendrix::cli
