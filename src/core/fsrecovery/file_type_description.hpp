#pragma once

#include <string_view>

namespace quendrix::fsrecovery {

// The extension of a file name: from its last "." on, or empty when it has none.
std::string_view fileExtension(std::string_view fileName);

// The "Type" column of a file: the description of its extension, matched exactly (case
// matters: ".Jpg" is not listed), or "File".
std::string_view fileTypeDescription(std::string_view fileName);

}  // namespace quendrix::fsrecovery
