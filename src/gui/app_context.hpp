#pragma once

#include <filesystem>

#include <QString>

#include "carving/signature_list.hpp"
#include "platform_wiring.hpp"

namespace quendrix::gui {

// What start-up prepares for every window: the platform, where the signature files and the
// error log are, the temporary folder, and the Photo signatures loaded and checked.
struct AppContext {
  PlatformWiring platform;
  std::filesystem::path signatureFolder;
  std::filesystem::path errorLogPath;
  QString tempFolder;
  carving::PhotoSignatures photo;
};

// Deletes the temporary copies of opened recovered files: every file of the folder whose name
// begins with "QVXC". Returns how many were deleted.
int deleteTemporaryCopies(const QString& folder);

}  // namespace quendrix::gui
