#pragma once

#include <filesystem>

namespace quendrix::platform {

// Where the signature files are: beside the executable; for an installed program whose
// executable is in P/bin, in P/share/quendrix; else in `installedFolder` when one is given
// (the data folder the program was built for). The executable's folder when none has them,
// so that the missing file is named there.
std::filesystem::path signatureFolderFor(const std::filesystem::path& exeFolder,
                                         const std::filesystem::path& installedFolder = {});

}  // namespace quendrix::platform
