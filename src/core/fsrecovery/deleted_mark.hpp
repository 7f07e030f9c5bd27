#pragma once

#include <string>
#include <string_view>

namespace quendrix::fsrecovery {

// What a deleted FAT entry shows in place of its lost first character.
inline constexpr char kDeletedMark = '_';

// A deleted entry's 8.3 name: its first byte (0xE5 on disk) becomes "_".
inline std::string withDeletedMark(std::string_view shortName) {
  std::string name(shortName);
  if (!name.empty()) name.front() = kDeletedMark;
  return name;
}

}  // namespace quendrix::fsrecovery
