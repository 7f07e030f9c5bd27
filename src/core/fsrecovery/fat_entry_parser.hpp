#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "storage/fat_directory_entry.hpp"

namespace quendrix::fsrecovery {

// List mode takes the files and folders a folder lists; folder mode only its subfolders.
enum class EntryMode { List, Folder };

struct EntryParseOptions {
  bool fat32 = false;
  bool skipFolders = false;
  EntryMode mode = EntryMode::List;
  // List mode: an entry claiming more bytes than the volume holds is ignored.
  std::uint64_t volumeBytes = 0;
};

struct ParsedEntry {
  std::string name;       // as listed: the long name, else the 8.3 name; empty: ignored
  std::string shortName;  // the 8.3 name, "_" for a deleted entry's first character
  bool endOfDirectory = false;
  bool deleted = false;
  storage::FatDirectoryEntry entry;

  bool ignored() const { return name.empty(); }
};

// The longest long name gathered, in UTF-16 units.
inline constexpr std::size_t kMaxLongNameUnits = 255;

// Parses the 32-byte entry at `index` of `entries`: consecutive entries of one directory, so
// that those before `index` are the ones that precede it on disk (a directory reader keeps
// the previous sectors in front of the current one for the long name). The steps, in order:
// end of directory; "." and ".."; long-name entries; attributes above 0x20 (signed); folders
// when skipped; the list- or folder-mode test; the 8.3 name; the deleted mark; characters no
// name may hold; the long name, gathered backwards, ending after the entry marked last, at
// the first entry that is not a long-name entry, at a 0 unit or past 255 units. The entries
// of a deleted long name all begin with 0xE5, whose 0x40 bit is not the last-part flag: they
// are gathered to the first entry that is not a long-name entry (or the terminator), so the
// whole name shows rather than its first 13 characters.
ParsedEntry parseEntry(std::span<const std::byte> entries, std::size_t index,
                       const EntryParseOptions& options);

}  // namespace quendrix::fsrecovery
