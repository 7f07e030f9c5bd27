#pragma once

#include <filesystem>

namespace quendrix::cli {

// Where the signature files are: beside the executable, or, for an installed program whose
// executable is in P/bin, in P/share/quendrix. The executable's folder when neither has them,
// so that the missing file is named there.
std::filesystem::path signatureFolderFor(const std::filesystem::path& exeFolder);

}  // namespace quendrix::cli
