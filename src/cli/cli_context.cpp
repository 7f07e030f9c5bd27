/*
 * Lazily fills the shared services of a CliContext on first request and gives every command one
 * way to print errors. platformOf builds the system platform bound to ctx.stop's token only when
 * the caller supplied none. reporterOf installs a reporter that writes to ctx.err. fail prints a
 * message and records the exit code.
 */
#include "cli_context.hpp"

#include <ostream>

#include "platform_factory.hpp"

namespace quendrix::cli {
namespace {

class PrintingReporter final : public diagnostics::ErrorReporter {
 public:
  explicit PrintingReporter(CliContext& ctx) : ctx_(ctx) {}
  void report(const diagnostics::ErrorIdentity& id, const std::string& detail) override {
    // With no error stream the report is dropped, so ctx.err is never dereferenced while null.
    if (ctx_.err == nullptr) return;
    *ctx_.err << "quendrix: " << diagnostics::composeErrorMessage(id);
    if (!detail.empty()) *ctx_.err << ": " << detail;
    *ctx_.err << '\n';
  }

 private:
  CliContext& ctx_;
};

}  // namespace

storage::PlatformServices& platformOf(CliContext& ctx) {
  // The stop token is handed over once, at creation, so a caller that supplies its own platform
  // must tie it to the stop request itself.
  if (!ctx.platform) ctx.platform = platform::makePlatformServices(ctx.stop.get_token());
  return *ctx.platform;
}

storage::RawDeviceOpener& openerOf(CliContext& ctx) {
  return platformOf(ctx).opener();
}

diagnostics::ErrorReporter& reporterOf(CliContext& ctx) {
  if (!ctx.reporter) ctx.reporter = std::make_unique<PrintingReporter>(ctx);
  return *ctx.reporter;
}

int fail(CliContext& ctx, int code, const std::string& message) {
  if (ctx.err != nullptr) *ctx.err << "quendrix: " << message << '\n';
  // The code is stored in ctx.exitCode as well as returned, so a callback that ignores the return
  // value still leaves it in place.
  ctx.exitCode = code;
  return code;
}

}  // namespace quendrix::cli
