#pragma once

#include <filesystem>
#include <iosfwd>
#include <memory>
#include <stop_token>
#include <string>
#include <vector>

#include "diagnostics/error_guard.hpp"
#include "exit_codes.hpp"
#include "storage/platform_services.hpp"
#include "storage/raw_device.hpp"

namespace quendrix::cli {

// What every subcommand shares: the platform's services, where the executable and its
// signature files are, the error reporter, the output streams and the stop request of Ctrl-C.
struct CliContext {
  // The caller may give its own; otherwise platformOf makes the system's on first use.
  std::unique_ptr<storage::PlatformServices> platform;
  std::filesystem::path exeFolder;
  std::unique_ptr<diagnostics::ErrorReporter> reporter;
  std::ostream* out = nullptr;
  std::ostream* err = nullptr;
  bool quiet = false;
  std::stop_source stop;
  int exitCode = kExitOk;
};

// The context's platform services, and their raw-device opener. Devices opened through it
// give up an interrupted system call once ctx.stop is requested.
storage::PlatformServices& platformOf(CliContext& ctx);
storage::RawDeviceOpener& openerOf(CliContext& ctx);

// The context's error reporter. runCli installs one that prints to ctx.err when the caller
// gave none, so every command may report through it.
diagnostics::ErrorReporter& reporterOf(CliContext& ctx);

// Prints a message to stderr and returns the code, for "return fail(ctx, 1, "...")".
int fail(CliContext& ctx, int code, const std::string& message);

}  // namespace quendrix::cli
