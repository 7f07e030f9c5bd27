#pragma once

#include <system_error>

#include <QString>

class QWidget;

namespace quendrix::gui {

// Every message of the program: caption "Message", the information icon, one OK button.
void showMessage(QWidget* parent, const QString& text);

// Every question: caption "Message", the question icon, Yes and No with No preselected.
// Returns true for Yes.
bool askQuestion(QWidget* parent, const QString& text);

// Whether an opener's failure is the system refusing access (EACCES or EPERM).
inline bool permissionDenied(std::error_code error) {
  return error == std::errc::permission_denied || error == std::errc::operation_not_permitted;
}

// The texts the windows share.
inline constexpr const char* kExitQuestion = "Do you want to exit from Quendrix (Photo and Video)?";
inline constexpr const char* kStopQuestion = "Do you want to stop searching?";
inline constexpr const char* kStopPartitionQuestion = "Do you want to stop searching partition?";
inline constexpr const char* kSelectDriveMessage =
    "First you need to select Physical or Logical Drive from the Tree, which you want to recover.";
inline constexpr const char* kStartSectorMessage =
    "Please enter the \u2018Start Sector\u2019 of the Drive.";
inline constexpr const char* kDriveUnavailableMessage =
    "Selected drive may not available for recovery. Please check drive is properly connected.";
// The commands stand on lines of their own, so that they are never broken at a hyphen.
inline constexpr const char* kPermissionMessage =
    "The selected drive cannot be read: permission denied.\n\n"
    "Reading disks needs administrator rights. Start the program with\n"
    "    sudo -E quendrix-gui\n"
    "or\n"
    "    pkexec quendrix-gui\n"
    "or add your user to the 'disk' group and log in again.";
inline constexpr const char* kDoesNotExist = "Does not exist.";
inline constexpr const char* kDriveGuidance =
    "Select the Drive (from which you want to recover data) from the List of available Physical "
    "or Logical Drives in the left Panel. In case of Deleted or missing Partitions, click on "
    "'Search More Partitions' button to find lost drives. Select the Drive and click 'Next' "
    "Button to continue...";
inline constexpr const char* kStopGuidance =
    "\nTo Stop recovery, click on 'Stop Search' Button or please wait for the process to be "
    "completed.";
inline constexpr const char* kResultsGuidance =
    "To view the recovered Data, please click on 'Open Containing Folder' button. Or Click on "
    "\u2018Back\u2019 Button to select another disk for recovery.";

}  // namespace quendrix::gui
