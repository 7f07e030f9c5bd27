/*
 * Turns a Basic Search into a recovery log file and back. chosenMediaOf and saveBasicLog describe
 * the scanned volume and build the log header, and writeRecoveryLog writes the header and model
 * through a platform log-file target. readRecoveryLog reads the whole file into memory and hands
 * it to the loader. It passes CliDecisions, which answers the loader's questions from --yes, and a
 * media check built from the platform's volume and system-disk lists. loadBasicLog turns what a
 * Basic load returns into the request and outcome the command goes on with.
 */
#include "basic_log.hpp"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <ostream>

#include "platform_factory.hpp"
#include "recoverylog/load_decisions.hpp"
#include "recoverylog/log_loader.hpp"
#include "recoverylog/log_messages.hpp"
#include "recoverylog/log_saving.hpp"
#include "storage/volume_serial.hpp"

namespace quendrix::cli {

namespace {

// Answers Yes with --yes; otherwise prints the question and answers No. A Deep Search log
// read by basic always goes on in Deep mode, as a Yes would; a Basic Search log read by deep
// is left to basic.
class CliDecisions final : public recoverylog::LoadDecisions {
 public:
  // mode is the search the reading command runs, not the mode the log was saved in.
  CliDecisions(std::ostream& err, bool yes, recoverylog::LogMode mode)
      : err_(err), yes_(yes), mode_(mode) {}
  bool switchMode(std::string_view) override {
    if (mode_ == recoverylog::LogMode::Deep) {
      err_ << "The log was saved in Basic mode; load it with `quendrix basic --load-log`.\n";
      return false;
    }
    err_ << "The log was saved in Deep mode; it is loaded in Deep mode.\n";
    return true;
  }
  bool continueWithMovedMedia(std::string_view question) override { return ask(question); }

 private:
  // Every question is printed; when yes is false the hint follows and the answer is No.
  bool ask(std::string_view question) {
    err_ << question << '\n';
    if (!yes_) err_ << "(answer Yes with --yes)\n";
    return yes_;
  }
  std::ostream& err_;
  bool yes_;
  recoverylog::LogMode mode_;
};

}  // namespace

recoverylog::ChosenMedia chosenMediaOf(CliContext& ctx, const storage::ResolvedSource& source,
                                       const fsrecovery::BasicSearchRequest& request,
                                       std::uint32_t partitionNumber) {
  const auto disks = platformOf(ctx).systemDiskPaths();
  std::error_code ec;
  // A block device that is not one of the system's whole disks counts as a volume device. An image
  // file fails is_block_file and a whole disk is found in the list, so both count as physical. An
  // error from is_block_file gives false.
  const bool volumeDevice = std::filesystem::is_block_file(source.path, ec) &&
                            std::find(disks.begin(), disks.end(), source.path) == disks.end();
  recoverylog::ChosenMedia chosen;
  chosen.kind = volumeDevice ? recoverylog::MediaIdentity::Kind::Logical
                             : recoverylog::MediaIdentity::Kind::Physical;
  chosen.driveKind = volumeDevice ? "Logical" : "Hard Disk";
  chosen.diskNumber = static_cast<std::uint16_t>(source.diskNumber);
  chosen.partitionNumber = partitionNumber;
  // Example: partition 0 of /dev/sdb as FAT32 gives "/dev/sdb ( FAT32 )"; partition 2 as NTFS
  // gives "Partition - 2 ( NTFS )".
  chosen.description = partitionNumber == 0
                           ? request.devicePath + " ( " + request.fileSystemType + " )"
                           : "Partition - " + std::to_string(partitionNumber) + " ( " +
                                 request.fileSystemType + " )";
  return chosen;
}

int writeRecoveryLog(CliContext& ctx, const std::string& path, recoverylog::LogHeader header,
                     const fsrecovery::RecoveredItemModel& model) {
  std::error_code pathError;
  // Only a device path naming a regular file, that is an image, is made absolute and normalised;
  // device paths are written as given.
  if (std::filesystem::is_regular_file(header.media.devicePath, pathError)) {
    header.media.devicePath =
        std::filesystem::absolute(header.media.devicePath, pathError).lexically_normal().string();
  }
  std::error_code ec;
  auto target = platform::makeLogFileTarget(path, ec);
  if (!target) return fail(ctx, kExitFailure, "cannot create " + path + ": " + ec.message());
  // The log is always saved with ScanState::Finished here.
  const auto saved =
      recoverylog::saveRecoveryLog(header, model, recoverylog::ScanState::Finished, *target);
  // On failure the saver's message follows the path; on success it is printed as is and the exit
  // code is kExitOk.
  if (!saved.saved) return fail(ctx, kExitFailure, path + ": " + saved.message);
  *ctx.err << saved.message << '\n';
  return kExitOk;
}

int saveBasicLog(CliContext& ctx, const std::string& path, const recoverylog::ChosenMedia& chosen,
                 const fsrecovery::BasicSearchRequest& request,
                 const fsrecovery::BasicSearchOutcome& outcome,
                 const fsrecovery::RecoveredItemModel& model) {
  // When no serial can be read at the volume's first sector, 0 is written in its place.
  const std::uint64_t serial =
      storage::volumeSerialAt(openerOf(ctx), request.devicePath, request.firstSector).value_or(0);
  return writeRecoveryLog(
      ctx, path, recoverylog::basicSearchLogHeader(chosen, request, outcome, serial), model);
}

std::optional<recoverylog::LoadOutcome> readRecoveryLog(CliContext& ctx, const std::string& path,
                                                        bool yes, recoverylog::LogMode mode,
                                                        fsrecovery::RecoveredItemModel& model) {
  // Opening at the end makes tellg the file size; max with 0 turns a failed tellg's -1 into an
  // empty buffer before the single read.
  std::ifstream file(path, std::ios::binary | std::ios::ate);
  std::string bytes;
  if (file) {
    bytes.resize(static_cast<std::size_t>(std::max<std::streamoff>(file.tellg(), 0)));
    file.seekg(0);
    file.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  // Reached both when the file could not be opened and when the read came up short.
  if (!file) {
    fail(ctx, kExitFailure, "cannot read " + path);
    return std::nullopt;
  }

  auto& platform = platformOf(ctx);
  // The two callbacks give the media check the device paths of the platform's volumes and of its
  // system disks.
  recoverylog::AttachedMediaCheck media(
      openerOf(ctx),
      [&platform] {
        std::vector<std::string> paths;
        for (const auto& v : platform.volumes(storage::diskTable(platform))->volumes()) {
          paths.push_back(v.devicePath);
        }
        return paths;
      },
      [&platform] { return platform.systemDiskPaths(); });
  CliDecisions decisions(*ctx.err, yes, mode);
  NullProgressSink progress;
  // The loader reads a byte view of the local buffer, and ctx's stop token is passed so a stop
  // request can reach it.
  auto loaded =
      recoverylog::loadRecoveryLog({reinterpret_cast<const std::byte*>(bytes.data()), bytes.size()},
                                   mode, decisions, media, model, progress, ctx.stop.get_token());
  using Result = recoverylog::LoadOutcome::Result;
  switch (loaded.result) {
    case Result::Loaded:
      *ctx.err << recoverylog::kLoadedText << '\n';
      return loaded;
    // No message here: CliDecisions::switchMode has already printed which mode goes on.
    case Result::SwitchMode:
      return loaded;
    // Only the exit code is set here; no further message is printed.
    case Result::Declined:
      ctx.exitCode = kExitFailure;
      break;
    // An interrupt gives kExitInterrupted rather than a plain failure.
    case Result::Stopped:
      ctx.exitCode = kExitInterrupted;
      break;
    case Result::Corrupted:
    case Result::MediaMissing:
      fail(ctx, kExitFailure, loaded.message);
      break;
  }
  return std::nullopt;
}

std::optional<LoadedBasicLog> loadBasicLog(CliContext& ctx, const std::string& path, bool yes,
                                           fsrecovery::RecoveredItemModel& model, bool& deepLog) {
  // Cleared first, so every return except the SwitchMode one leaves it false.
  deepLog = false;
  const auto loaded = readRecoveryLog(ctx, path, yes, recoverylog::LogMode::Basic, model);
  if (!loaded) return std::nullopt;
  // SwitchMode here means a Deep log: nothing is returned, and the caller loads it again in Deep
  // mode.
  if (loaded->result == recoverylog::LoadOutcome::Result::SwitchMode) {
    deepLog = true;
    return std::nullopt;
  }
  // Request and outcome are rebuilt from the log header, the outcome also from the loaded model.
  return LoadedBasicLog{recoverylog::basicSearchRequestOf(loaded->header),
                        recoverylog::basicSearchOutcomeOf(loaded->header, model),
                        loaded->deletedFilesKept};
}

}  // namespace quendrix::cli
