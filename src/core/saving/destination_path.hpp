#pragma once

#include <string>
#include <string_view>

namespace quendrix::saving {

// Paths on the destination: absolute, names joined by '/'.

// folder + '/' + name ("/" + name under the file-system root).
std::string joinPath(std::string_view folder, std::string_view name);
// The path up to its last '/' ("/" for a name at the root; the path itself without one).
std::string parentPath(std::string_view path);
// The text after the last '/'.
std::string lastName(std::string_view path);
// The path without trailing '/' (the root "/" stays).
std::string withoutTrailingSlash(std::string_view path);

}  // namespace quendrix::saving
