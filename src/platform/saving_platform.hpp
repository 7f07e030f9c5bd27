#pragma once

#include <memory>
#include <string>

#include "saving/destination_file_system.hpp"

namespace quendrix::platform {

// The file system recovered data is saved to.
std::unique_ptr<saving::DestinationFileSystem> makeDestinationFileSystem();

// Whether writing to `destination` could overwrite what is being recovered from `source` (a
// device or an image file): see same_device.hpp.
bool destinationOnSource(const std::string& destination, const std::string& source);

// The folder for temporary copies of opened files.
std::string temporaryFolder();

// A write past a file-size limit fails with an error instead of ending the process.
void ignoreFileSizeSignal();

}  // namespace quendrix::platform
