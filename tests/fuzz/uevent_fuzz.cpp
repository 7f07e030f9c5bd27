// The kernel's uevent messages reach the device monitor from a socket: parse whatever comes and
// turn it into a block-device event. Links the platform library as well as the core.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "uevent.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view message(reinterpret_cast<const char*>(data), size);
  const auto uevent = quendrix::platform::parseUevent(message);
  if (!uevent) return 0;
  const bool media = size % 2 == 0;
  const auto event = quendrix::platform::blockDeviceEvent(
      *uevent, "/dev", [media](const std::string&) { return media; });
  if (event) {
    // The name is a plain device name: never a path that leaves the device folder.
    if (event->name.empty() || event->name.find('/') != std::string::npos || event->name == "." ||
        event->name == "..") {
      __builtin_trap();
    }
    if (event->devicePath != "/dev/" + event->name) __builtin_trap();
  }
  return 0;
}
