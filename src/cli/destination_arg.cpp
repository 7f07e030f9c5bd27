/*
 * Checks a --dest folder before a search starts. It must be given, must exist and be a folder, and
 * must take a newly made file, which is removed at once. Each refusal prints its reason and sets a
 * usage or a failure exit code.
 */
#include "destination_arg.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>

namespace quendrix::cli {
namespace {

// Makes and removes a file of a fresh name; the system's reason when it cannot.
std::string writeProbe(const std::filesystem::path& folder) {
  std::random_device random;
  // Up to eight random names are tried. Only a name clash (EEXIST) moves on to the next name, so
  // eight clashes in a row report EEXIST's own text.
  for (int attempt = 0; attempt < 8; ++attempt) {
    const auto probe = folder / (".quendrix-write-check-" + std::to_string(random()));
    // "x": never open a file that is already there.
    std::FILE* file = std::fopen(probe.c_str(), "wx");
    if (file != nullptr) {
      std::fclose(file);
      std::error_code ec;
      // The error code swallows a failed removal. Making the file was the test, so the probe still
      // counts as written.
      std::filesystem::remove(probe, ec);
      return {};
    }
    if (errno != EEXIST) return std::strerror(errno);
  }
  return std::strerror(EEXIST);
}

}  // namespace

bool checkDestinationArg(CliContext& ctx, const std::string& destination) {
  if (destination.empty()) {
    fail(ctx, kExitUsage, "no destination given (--dest DIR)");
    return false;
  }
  const std::filesystem::path folder(destination);
  std::error_code ec;
  const auto status = std::filesystem::status(folder, ec);
  if (!std::filesystem::exists(status)) {
    fail(ctx, kExitUsage, "destination " + destination + " does not exist");
    return false;
  }
  if (!std::filesystem::is_directory(status)) {
    fail(ctx, kExitUsage, "destination " + destination + " is not a folder");
    return false;
  }
  if (const auto why = writeProbe(folder); !why.empty()) {
    fail(ctx, kExitFailure, "cannot write to destination " + destination + ": " + why);
    return false;
  }
  return true;
}

}  // namespace quendrix::cli
