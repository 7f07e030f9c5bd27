/*
 * Wraps storage source resolution for the command line, turning a refusal into an exit code and a
 * message with hints, and formats the message for a sector past the end.
 */
#include "source_arg.hpp"

#include <cerrno>

namespace quendrix::cli {

std::optional<ResolvedSource> resolveSource(CliContext& ctx, const std::string& text) {
  auto resolution =
      storage::resolveSource(text, storage::diskTable(platformOf(ctx)), openerOf(ctx));
  if (!resolution.source) {
    // An invalid name is a usage error and exits with the usage code; every other refusal is a
    // plain failure.
    const bool usage = resolution.refusal == storage::SourceRefusal::InvalidName;
    std::string message = resolution.message;
    // EACCES is the device's permissions, which root or the 'disk' group get past; EPERM is
    // a policy that neither changes.
    const bool denied = resolution.error == std::errc::permission_denied;
    // The sudo hint is added only when the text names a device path or disk:N, where permission
    // denied concerns device access.
    if (denied && (text.starts_with("/dev/") || text.starts_with("disk:"))) {
      message += " (reading a disk needs root: run with sudo, or add yourself to the 'disk' group)";
    }
    if (resolution.error == std::errc::operation_not_supported ||
        resolution.error == std::errc::not_supported) {
      message += " (not a disk, a partition or an image file)";
    }
    fail(ctx, usage ? kExitUsage : kExitFailure, message);
  }
  return resolution.source;
}

std::string sectorBeyondEnd(const std::string& what, std::uint64_t sector,
                            const ResolvedSource& source) {
  return what + " " + std::to_string(sector) + " is beyond the end of " + source.path + " (" +
         std::to_string(source.totalSectors) + " sectors)";
}

}  // namespace quendrix::cli
