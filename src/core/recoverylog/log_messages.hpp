/*
 * Holds the texts the log code shows and the log file dialogs' filters and extension. The loader
 * shows kWrongMagicText when the magic differs, kCorruptedText for any unreadable log and
 * kMediaMovedOrRemovedText when the media are attached nowhere; it reports kLoadingTreeText and
 * kCompletedText as progress. log_saving.cpp returns the save and load refusals by scan state and
 * kSavedText after a commit.
 */
#pragma once

#include <string>
#include <string_view>

namespace quendrix::recoverylog {

// Returned by saveRecoveryLog only after the target has committed.
inline constexpr std::string_view kSavedText =
    "The Recovery scanning Log (index of recovered files and folders) has been saved "
    "successfully.";
inline constexpr std::string_view kLoadedText =
    "The Recovery scanning Log (index of recovered files and folders) has been loaded "
    "successfully.";
// saveLogRefusal returns it while a scan is running.
inline constexpr std::string_view kSaveWhileScanningText =
    "Disk scanning process is still going on.\n\nTo save the Log (index of recovered files and "
    "folders) of recovery, please allow the scanning process to be completed.";
// saveLogRefusal returns it before any scan.
inline constexpr std::string_view kSaveBeforeScanText =
    "To save the Log (index of recovered files and folders) of recovery, first you need to scan "
    "the drive and recover the lost data.";
// Shown only when the magic string does not match.
inline constexpr std::string_view kWrongMagicText =
    "The selected recovery Log (index of recovered files and folders) file is invalid or "
    "corrupted. Recovery cannot continue with this log file. Please select the correct drive "
    "from tree and continue with recovery.";
// Shown for every ArchiveError thrown while reading.
inline constexpr std::string_view kCorruptedText =
    "The selected recovery Log (index of recovered files and folders) file is invalid or "
    "corrupted. Recovery cannot continue with this log file.\n\nPlease browse the valid Log file "
    "or Scan the disk again.";
// The loader asks this whenever the log's mode differs from the search mode, in either direction.
inline constexpr std::string_view kDeepLogQuestion =
    "The Log that you have selected was saved in deep Recovery mode. Do you want to switch to "
    "Deep mode of Quendrix?";
inline constexpr std::string_view kMediaMovedOrRemovedText =
    "Original Media has been moved or removed.\n\nThe drive from which selected recovery Log "
    "(index of recovered files and folders) file was saved, seems to be moved or disconnected. "
    "Recovery for selected drive cannot continue with this log file. Please select the correct "
    "drive from tree and continue with recovery.";
// Reported just before the model is cleared and the outline is read.
inline constexpr std::string_view kLoadingTreeText =
    "Please wait, It may take some time to load the tree...";
inline constexpr std::string_view kCompletedText = "Completed";
// loadLogRefusal returns it while a scan is running.
inline constexpr std::string_view kLoadWhileScanningText =
    "Disk scanning process is still going on.\n\nIf you have previously saved Log (index of "
    "recovered files and folders) file of Quendrix and want to load the recovery results from "
    "Log instead of scanning the drive, you can cancel the scanning by clicking on "
    "\u2018Stop\u2019 "
    "button.";
// loadLogRefusal returns it once a scan has finished.
inline constexpr std::string_view kLoadAfterScanText =
    "Recovery log cannot be loaded at this stage.\n\nIf you have previously saved Log (index of "
    "recovered files and folders) file of Quendrix and want to load the recovery results from "
    "Log instead , click on \u2018Back\u2019 button and load Log from previous screen.";

// The file dialogs' filters and the default extension.
inline constexpr std::string_view kSaveFilter = "DPR Files (*.DPR)|*.DPR||";
inline constexpr std::string_view kLoadFilter = "DPR Files (*.DPR)|*.DPR|";
// Given without a leading dot.
inline constexpr std::string_view kDefaultExtension = "DPR";

// The question asked when the saved volume now answers at another device path (a logical
// volume) or the saved disk at another disk number.
std::string volumeMovedQuestion(std::string_view savedPlace, std::string_view currentPlace);
// The loader passes both disk numbers as decimal strings.
std::string diskMovedQuestion(std::string_view savedNumber, std::string_view currentNumber);

}  // namespace quendrix::recoverylog
