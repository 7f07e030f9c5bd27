/*
 * Builds the two moved-media questions by putting the saved and current place between fixed
 * phrases, with one ending shared by both.
 */
#include "recoverylog/log_messages.hpp"

namespace quendrix::recoverylog {

namespace {

constexpr std::string_view kQuestionEnd =
    "' since you saved the selected recovery Log.\n\nDo you want to continue?";

}  // namespace

std::string volumeMovedQuestion(std::string_view savedPlace, std::string_view currentPlace) {
  // The places are inserted as given, with no quoting of their own characters.
  return "Original Media connection order on Drive letter '" + std::string(savedPlace) +
         "' has been replaced with media of drive letter '" + std::string(currentPlace) +
         std::string(kQuestionEnd);
}

std::string diskMovedQuestion(std::string_view savedNumber, std::string_view currentNumber) {
  return "Original Media connection order on Disk number '" + std::string(savedNumber) +
         "' has been replaced with media of disk number '" + std::string(currentNumber) +
         std::string(kQuestionEnd);
}

}  // namespace quendrix::recoverylog
