#pragma once

#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "storage/md5.hpp"

namespace quendrix::test {

// The MD5 of some bytes, as lower-case hex.
inline std::string md5Hex(std::string_view bytes) {
  storage::Md5 md5;
  md5.update(std::as_bytes(std::span(bytes.data(), bytes.size())));
  return md5.finishHex();
}

// The MD5 of a file's bytes, read a MiB at a time, as lower-case hex.
inline std::string md5OfFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  storage::Md5 md5;
  std::vector<char> buffer(1 << 20);
  while (in) {
    in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    md5.update(std::as_bytes(std::span(buffer.data(), static_cast<std::size_t>(in.gcount()))));
  }
  return md5.finishHex();
}

}  // namespace quendrix::test
