/*
 * Attaches the image read-only with losetup and keeps the first output line, trailing newlines and
 * spaces removed, as the device path; when popen or losetup fails the path stays empty. Only a
 * non-empty path is detached, in the destructor.
 */
#pragma once

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace quendrix::test {

// A real loop device over a fixture image, attached read-only and detached again.
class LoopDevice {
 public:
  explicit LoopDevice(const std::string& image) {
    const std::string command = "losetup -f --show -r '" + image + "' 2>/dev/null";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
    // No pipe leaves path_ empty, which also skips the detach.
    if (!pipe) return;
    char line[256] = {};
    // At most 255 characters of the first line are read.
    if (std::fgets(line, sizeof line, pipe.get()) != nullptr) path_ = line;
    while (!path_.empty() && (path_.back() == '\n' || path_.back() == ' ')) path_.pop_back();
  }
  ~LoopDevice() {
    if (!path_.empty()) {
      const std::string command = "losetup -d '" + path_ + "' 2>/dev/null";
      [[maybe_unused]] const int rc = std::system(command.c_str());
    }
  }
  // Copying is removed so that each attached device is detached once.
  LoopDevice(const LoopDevice&) = delete;
  LoopDevice& operator=(const LoopDevice&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace quendrix::test
