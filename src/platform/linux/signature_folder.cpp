/*
 * Picks where the signature files are by testing candidate folders in turn for the first file in
 * kStartupCheckedFiles, and falls back to the executable's folder when no candidate has it.
 */
#include "signature_folder.hpp"

#include "carving/signature_file_names.hpp"

namespace quendrix::platform {

std::filesystem::path signatureFolderFor(const std::filesystem::path& exeFolder,
                                         const std::filesystem::path& installedFolder) {
  const auto hasFiles = [](const std::filesystem::path& folder) {
    // The error_code overload keeps a missing or unreadable folder from throwing; such a folder
    // just counts as having no files.
    std::error_code ec;
    return std::filesystem::is_regular_file(folder / carving::kStartupCheckedFiles[0], ec);
  };
  if (hasFiles(exeFolder)) return exeFolder;
  // For an executable in /usr/bin, the parent is /usr, so this candidate is /usr/share/quendrix.
  const auto shared = exeFolder.parent_path() / "share" / "quendrix";
  if (hasFiles(shared)) return shared;
  if (!installedFolder.empty() && hasFiles(installedFolder)) return installedFolder;
  return exeFolder;
}

}  // namespace quendrix::platform
