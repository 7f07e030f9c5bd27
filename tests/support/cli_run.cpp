/*
 * Runs the command line in-process: output and error text go into string streams returned with the
 * exit code, and the program name is put before the arguments. A stop can be requested before the
 * run starts or from a thread after a delay.
 */
#include "support/cli_run.hpp"

#include <sstream>
#include <thread>

#include "commands.hpp"

namespace quendrix::test {

CliRun runQuendrix(std::vector<std::string> args, const CliRunOptions& options) {
  std::ostringstream out, err;
  cli::CliContext ctx;
  ctx.exeFolder = options.exeFolder;
  ctx.out = &out;
  ctx.err = &err;
  ctx.quiet = options.quiet;
  if (options.platform) ctx.platform = options.platform();
  if (options.stopBeforeStart) ctx.stop.request_stop();
  args.insert(args.begin(), "quendrix");
  std::vector<const char*> argv;
  // The pointers refer into args, which stays unchanged until runCli returns.
  for (auto& a : args) argv.push_back(a.c_str());
  // Declared after ctx so that the thread, which touches ctx, is joined before ctx is destroyed;
  // the thread ignores its own stop token, so leaving the function waits for the full delay.
  std::jthread stopper;
  if (options.stopAfter) {
    stopper = std::jthread([&ctx, delay = *options.stopAfter] {
      std::this_thread::sleep_for(delay);
      ctx.stop.request_stop();
    });
  }
  const int code = cli::runCli(static_cast<int>(argv.size()), argv.data(), ctx);
  return {code, out.str(), err.str()};
}

CliRun runQuiet(std::vector<std::string> args, bool stopBeforeStart) {
  CliRunOptions o;
  o.quiet = true;
  o.stopBeforeStart = stopBeforeStart;
  return runQuendrix(std::move(args), o);
}

}  // namespace quendrix::test
