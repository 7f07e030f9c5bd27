/*
 * Builds the error-report text: an optional support note, the error message, the product name and
 * blank fields for the user to fill in about their system and storage media.
 */
#include "diagnostics/report_text.hpp"

namespace quendrix::diagnostics {

std::string composeReportText(std::string_view errorMessage, std::string_view supportEmail) {
  std::string text;
  // Without a support address the note would point nowhere: the report starts with the error.
  if (!supportEmail.empty()) {
    text = "Note: You should Send this information to support email: ";
    text += supportEmail;
    text += "\n" + std::string(45, '=') + "\n\n";
  }
  text += errorMessage;
  // The product name is quoted, and the labels that follow are left empty with line breaks for the
  // user's answers.
  text += "\n\nUser encountered following error while using \n\"";
  text += kProductName;
  text += "\"";
  text +=
      "\n\nMy Operating system is: \n\nI am using following security/Antivirus/Firewall "
      "Software in My Machine: \n\nThe Hardware Configuration details of My Machine in which I "
      "am running the software are: \n\n\nThe details of my Storage media (from which I am "
      "trying to recover data) are as follows: \nMedia Type: \nStorage Capacity: "
      "\nManufacturer: \n";
  return text;
}

}  // namespace quendrix::diagnostics
