#pragma once

#include <cstdint>
#include <string_view>

namespace quendrix::fsrecovery {

// The single top-level item of the results tree; selecting it lists the root directory.
inline constexpr std::string_view kRootText = "Root";

// The folder under "Root" that receives every folder whose parent is not found.
inline constexpr std::string_view kMiscellaneousName = "QVX_Miscellaneous";
inline constexpr std::uint32_t kMiscellaneousSelf = 0x0FFFFFFF;

// The type text of folder rows and pending folders.
inline constexpr std::string_view kFolderType = "FOLDER";

}  // namespace quendrix::fsrecovery
