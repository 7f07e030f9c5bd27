#include <cstdio>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>

#include "carving/signature_file_names.hpp"
#include "commands.hpp"
#include "interrupt.hpp"

namespace quendrix::cli {
namespace {

// The first argument that is not an option names the command (the program's own options take
// no values). Returns it when no command has that name.
std::optional<std::string> unknownCommand(const CLI::App& app, int argc, const char* const* argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg.starts_with("-")) continue;
    for (const auto* command : app.get_subcommands({})) {
      if (command->get_name() == arg) return std::nullopt;
    }
    return std::string(arg);
  }
  return std::nullopt;
}

void listCommands(const CLI::App& app, std::ostream& out) {
  out << "Commands:\n";
  for (const auto* command : app.get_subcommands({})) {
    char line[160];
    std::snprintf(line, sizeof line, "  %-16s %s\n", command->get_name().c_str(),
                  command->get_description().c_str());
    out << line;
  }
}

// An example for each command's --help; every help ends saying what a sector is.
void addHelpExamples(CLI::App& app) {
  constexpr const char* kSectors = "Sectors are 512 bytes; sector numbers are decimal.";
  const std::pair<const char*, const char*> examples[] = {
      {"read", "quendrix read card.img --sector 2048 --count 2"},
      {"drives", "quendrix drives --image card.img"},
      {"watch", "quendrix watch --reload"},
      {"partitions", "quendrix partitions /dev/sdb"},
      {"find-partitions", "quendrix find-partitions disk.img --mode advanced"},
      {"photo", "quendrix photo /dev/sdb --dest ~/recovered"},
      {"video", "quendrix video card.img --dest ~/recovered --types mp4,mov"},
      {"signature", "quendrix signature card.img --dest ~/recovered --types pdf"},
      {"types", "quendrix types video"},
      {"basic", "quendrix basic /dev/sdb1 --save --dest ~/recovered --select Root/DCIM"},
      {"deep", "quendrix deep disk.img --type FAT32 --tree"},
  };
  for (auto* command : app.get_subcommands({})) {
    std::string footer;
    for (const auto& [name, example] : examples) {
      if (command->get_name() == name) footer = std::string("Example:\n  ") + example + "\n\n";
    }
    command->footer(footer + kSectors);
  }
  app.footer(std::string("Examples:\n"
                         "  quendrix drives\n"
                         "  quendrix photo card.img --dest ~/recovered\n"
                         "  quendrix read /dev/sdb --sector 0\n\n"
                         "Run 'quendrix COMMAND --help' for a command's options. ") +
             kSectors + "\nExit codes: 0 done, 1 failed, 2 wrong usage, 130 stopped by Ctrl-C.");
}

}  // namespace

int runCli(int argc, const char* const* argv, CliContext& ctx) {
  CLI::App app{"Quendrix (Photo and Video): recovers photos, videos and other files from disks, "
               "memory cards and disk images.",
               "quendrix"};
  app.set_version_flag("-V,--version", std::string("quendrix ") + QUENDRIX_VERSION);
  app.add_flag("-q,--quiet", ctx.quiet, "No progress display");
  app.require_subcommand(1);
  app.fallthrough();

  addReadCommand(app, ctx);
  addDrivesCommand(app, ctx);
  addWatchCommand(app, ctx);
  addPartitionsCommand(app, ctx);
  addFindPartitionsCommand(app, ctx);
  addPhotoCommand(app, ctx);
  addVideoCommand(app, ctx);
  addSignatureCommand(app, ctx);
  addTypesCommand(app, ctx);
  addBasicCommand(app, ctx);
  addDeepCommand(app, ctx);
  addHelpExamples(app);

  // Every command needs the signature files beside the executable, as the program always
  // checks them at start-up; help and version do not get this far.
  app.parse_complete_callback([&ctx] {
    if (auto failure = carving::checkStartupSignatureFiles(ctx.exeFolder)) {
      throw CLI::RuntimeError(*failure, kExitFailure);
    }
  });

  if (auto name = unknownCommand(app, argc, argv)) {
    *ctx.err << "quendrix: unknown command '" << *name << "'\n";
    listCommands(app, *ctx.err);
    return kExitUsage;
  }

  InterruptWatch watch(ctx.stop);
  try {
    ctx.exitCode = kExitOk;
    app.parse(argc, argv);
  } catch (const CLI::RuntimeError& e) {
    *ctx.err << "quendrix: " << e.what() << '\n';
    return e.get_exit_code();
  } catch (const CLI::ParseError& e) {
    // Help and version are "errors" with code 0; every other parse error is a usage error.
    return app.exit(e, *ctx.out, *ctx.err) == 0 ? kExitOk : kExitUsage;
  }
  return ctx.exitCode;
}

}  // namespace quendrix::cli
