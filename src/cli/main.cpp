/*
 * Fills the CLI context with platform services bound to the stop token, the signature folder
 * derived from the executable's folder, the standard streams and an error reporter, then returns
 * runCli's code as the process exit status.
 */
#include <iostream>

#include "commands.hpp"
#include "diagnostics/logging_reporter.hpp"
#include "platform_factory.hpp"
#include "signature_folder.hpp"

int main(int argc, char** argv) {
  using namespace quendrix;
  cli::CliContext ctx;
  ctx.platform = platform::makePlatformServices(ctx.stop.get_token());
  const auto exeFolder = ctx.platform->executableFolder();
  ctx.exeFolder = platform::signatureFolderFor(exeFolder);
  ctx.out = &std::cout;
  ctx.err = &std::cerr;
  // Each reported error is also shown on stderr as "quendrix: message: detail", with the detail
  // left off when it is empty.
  ctx.reporter = std::make_unique<diagnostics::LoggingReporter>(
      diagnostics::ErrorLog(ctx.platform->errorLogPath(exeFolder)),
      [](const diagnostics::ErrorIdentity& id, const std::string& detail) {
        std::cerr << "quendrix: " << diagnostics::composeErrorMessage(id);
        if (!detail.empty()) std::cerr << ": " << detail;
        std::cerr << '\n';
      });
  return cli::runCli(argc, argv, ctx);
}
