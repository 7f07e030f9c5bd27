/*
 * Keeps one row per extension. Each row has a folder name that starts equal to the extension and a
 * count. add sanitises the text, and the two finds look rows up by a case-insensitive prefix or by
 * an exact, case-sensitive match.
 */
#include "carving/extension_table.hpp"

#include "carving/signature_record.hpp"
#include "saving/name_sanitiser.hpp"

namespace quendrix::carving {

void ExtensionTable::addDistinct(std::string_view extension) {
  const std::string safe = saving::sanitizeName(extension);
  // A row whose extension begins with this text, ignoring case, counts as already present.
  if (findByPrefix(safe) == nullptr) add(safe);
}

void ExtensionTable::add(std::string_view extension) {
  ExtensionRow row;
  // The text names a folder: it is made safe here, whoever adds it.
  row.extension = saving::sanitizeName(extension);
  row.folderName = row.extension;
  rows_.push_back(std::move(row));
}

ExtensionRow* ExtensionTable::findByPrefix(std::string_view extension) {
  for (auto& row : rows_) {
    if (startsWithIgnoreCase(row.extension, extension)) return &row;
  }
  return nullptr;
}

ExtensionRow* ExtensionTable::findExact(std::string_view extension) {
  for (auto& row : rows_) {
    // Case matters here, unlike findByPrefix.
    if (row.extension == extension) return &row;
  }
  return nullptr;
}

// Zeroes each count and points each folder back at the extension.
void ExtensionTable::resetFolders() {
  for (auto& row : rows_) {
    row.count = 0;
    row.folderName = row.extension;
  }
}

}  // namespace quendrix::carving
