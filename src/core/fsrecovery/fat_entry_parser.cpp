#include "fsrecovery/fat_entry_parser.hpp"

#include <string_view>

#include "fsrecovery/deleted_mark.hpp"
#include "storage/fat_long_name_entry.hpp"
#include "text/utf16.hpp"

namespace quendrix::fsrecovery {

namespace {

using storage::FatDirectoryEntry;
using storage::FatLongNameEntry;

std::span<const std::byte> entryAt(std::span<const std::byte> entries, std::size_t index) {
  return entries.subspan(index * FatDirectoryEntry::kSize, FatDirectoryEntry::kSize);
}

// The name bytes without blanks, then "." and the extension bytes without blanks unless the
// extension starts with a blank.
std::string shortNameOf(const FatDirectoryEntry& e) {
  std::string name;
  for (auto c : e.name) {
    if (c != ' ') name += static_cast<char>(c);
  }
  if (e.extension[0] != ' ') {
    name += '.';
    for (auto c : e.extension) {
      if (c != ' ') name += static_cast<char>(c);
    }
  }
  return name;
}

bool nameCharactersAllowed(std::string_view name) {
  for (char ch : name) {
    const auto c = static_cast<unsigned char>(ch);
    if ((c >= 1 && c <= 31) || c >= 128) return false;
    if (std::string_view("\"\\/?*<>|:").find(ch) != std::string_view::npos) return false;
  }
  return true;
}

// The long name stored in the entries before `index`, nearest first; empty when there is none.
std::u16string longNameBefore(std::span<const std::byte> entries, std::size_t index) {
  std::u16string units;
  for (std::size_t i = index; i-- > 0;) {
    const auto part = FatLongNameEntry::decode(entryAt(entries, i));
    if (!part || part->attributes != FatDirectoryEntry::kLongNameAttributes) break;
    for (auto unit : part->units) {
      if (unit == 0) return units;
      units += static_cast<char16_t>(unit);
    }
    // A deleted name's entries all begin with the deleted mark, which hides the last-part flag:
    // they are gathered up to the entry before them, the terminator or the length limit.
    const bool deleted = part->order == FatDirectoryEntry::kDeletedMark;
    if ((!deleted && part->lastPart()) || units.size() > kMaxLongNameUnits) break;
  }
  return units;
}

}  // namespace

ParsedEntry parseEntry(std::span<const std::byte> entries, std::size_t index,
                       const EntryParseOptions& options) {
  ParsedEntry out;
  if (index >= entries.size() / FatDirectoryEntry::kSize) return out;
  const auto bytes = entryAt(entries, index);
  const auto decoded = FatDirectoryEntry::decode(bytes);
  if (!decoded) return out;
  const FatDirectoryEntry& e = out.entry = *decoded;

  if (e.endOfDirectory()) {
    out.endOfDirectory = true;
    return out;
  }
  if (e.name[0] == '.' && e.name[3] == ' ') return out;
  if (e.isLongName()) return out;
  if (static_cast<std::int8_t>(e.attributes) > 0x20) return out;
  if (options.skipFolders && e.isDirectory()) return out;
  if (options.mode == EntryMode::List) {
    if (e.size > options.volumeBytes) return out;
    if ((e.attributes & 0xC0) != 0 || e.attributes == 0) return out;
  } else if (!e.isDirectory()) {
    return out;
  }

  std::string shortName = shortNameOf(e);
  if (e.deleted()) {
    out.deleted = true;
    shortName = withDeletedMark(shortName);
  }
  if (!nameCharactersAllowed(shortName)) return out;
  out.shortName = shortName;

  std::string name = text::utf16ToUtf8(longNameBefore(entries, index));
  if (name.empty()) {
    name = shortName;
  } else if (name.find('.') == std::string::npos) {
    if (const auto dot = shortName.find('.'); dot != std::string::npos) {
      name += shortName.substr(dot);
    }
  }
  out.name = std::move(name);
  return out;
}

}  // namespace quendrix::fsrecovery
