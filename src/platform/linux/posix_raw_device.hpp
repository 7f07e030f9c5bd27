#pragma once

#include <memory>
#include <stop_token>
#include <string_view>
#include <system_error>

#include "storage/raw_device.hpp"

namespace quendrix::platform {

// Block devices and regular (image) files, opened O_RDONLY | O_CLOEXEC and read with pread.
// Anything else (a FIFO, a socket, a character device, a folder) is refused before it is
// opened, so that no open or read can wait for a writer for ever. A read or open interrupted
// by a signal is retried only until the stop is requested.
class PosixDeviceOpener final : public storage::RawDeviceOpener {
 public:
  explicit PosixDeviceOpener(std::stop_token stop = {}) : stop_(std::move(stop)) {}
  std::unique_ptr<storage::RawDevice> open(std::string_view path) override;
  std::error_code lastError() const override { return error_; }

 private:
  std::stop_token stop_;
  std::error_code error_;
};

}  // namespace quendrix::platform
