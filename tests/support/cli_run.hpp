#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "storage/platform_services.hpp"
#include "support/test_paths.hpp"

namespace quendrix::test {

struct CliRun {
  int code;
  std::string out;
  std::string err;
};

struct CliRunOptions {
  std::filesystem::path exeFolder = binDir();  // where the signature files are
  bool quiet = false;
  bool stopBeforeStart = false;                        // as if Ctrl-C came at once
  std::optional<std::chrono::milliseconds> stopAfter;  // Ctrl-C after a while
  // The platform the commands run on; none: the system's own.
  std::function<std::unique_ptr<storage::PlatformServices>()> platform;
};

// Runs the quendrix command line in-process; args exclude the program name.
CliRun runQuendrix(std::vector<std::string> args, const CliRunOptions& options = {});

// The same without the progress display, as most command tests run it; with stopBeforeStart,
// as if Ctrl-C came at once.
CliRun runQuiet(std::vector<std::string> args, bool stopBeforeStart = false);

// Whether the output text holds part.
inline bool has(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

}  // namespace quendrix::test
