#pragma once

#include <filesystem>
#include <string>

namespace quendrix::platform {

// Whether writing to `destination` could overwrite what is being recovered from `source`:
// the destination's file system lies on the source device or on one of its partitions, or,
// for an image file, on the image's own file system. A destination that does not exist yet is
// judged by the nearest folder above it that does.
bool destinationOnSource(const std::string& destination, const std::string& source,
                         const std::filesystem::path& sysBlockByDev);

}  // namespace quendrix::platform
