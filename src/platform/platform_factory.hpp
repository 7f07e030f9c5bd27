#pragma once

#include <memory>
#include <stop_token>

#include "storage/platform_services.hpp"

namespace quendrix::platform {

// The services of the platform the program was built for. Its raw devices give up an
// interrupted system call once the stop is requested.
std::unique_ptr<storage::PlatformServices> makePlatformServices(std::stop_token stop = {});

}  // namespace quendrix::platform
