/*
 * Chooses where the signature files are by probing two candidate folders for the first
 * startup-checked file.
 */
#include "signature_folder.hpp"

#include "carving/signature_file_names.hpp"

namespace quendrix::cli {

std::filesystem::path signatureFolderFor(const std::filesystem::path& exeFolder) {
  const auto hasFiles = [](const std::filesystem::path& folder) {
    std::error_code ec;
    // The error_code overload turns an unreadable path into false instead of throwing.
    return std::filesystem::is_regular_file(folder / carving::kStartupCheckedFiles[0], ec);
  };
  if (hasFiles(exeFolder)) return exeFolder;
  const auto shared = exeFolder.parent_path() / "share" / "quendrix";
  if (hasFiles(shared)) return shared;
  return exeFolder;
}

}  // namespace quendrix::cli
