#pragma once

#include <filesystem>
#include <memory>
#include <stop_token>

#include "recoverylog/log_file_target.hpp"
#include "storage/platform_services.hpp"

namespace quendrix::platform {

// The services of the platform the program was built for. Its raw devices give up an
// interrupted system call once the stop is requested.
std::unique_ptr<storage::PlatformServices> makePlatformServices(std::stop_token stop = {});

// A recovery log written beside the target under a temporary name and put in its place only
// when complete. nullptr, with the reason in error, when it cannot be created.
std::unique_ptr<recoverylog::LogFileTarget> makeLogFileTarget(const std::filesystem::path& target,
                                                              std::error_code& error);

}  // namespace quendrix::platform
