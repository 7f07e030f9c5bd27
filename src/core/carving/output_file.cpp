#include "carving/output_file.hpp"

#include <cerrno>

namespace quendrix::carving {

std::FILE* openOutputFile(const std::filesystem::path& path, int& error) {
  errno = 0;
  // "x": created new or not at all. An existing name, a link (even one pointing nowhere)
  // included, is refused with EEXIST, so nothing is ever written through a link.
  std::FILE* f = std::fopen(path.c_str(), "wb+x");
  if (f == nullptr) {
    error = errno;
    return nullptr;
  }
  // Chunks are a block at most and written whole; a buffer would only delay a failure to
  // the close.
  std::setvbuf(f, nullptr, _IONBF, 0);
  error = 0;
  return f;
}

bool isAccessDenied(int error) {
  return error == EACCES || error == EPERM;
}

}  // namespace quendrix::carving
