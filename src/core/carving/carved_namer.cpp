/*
 * Chooses the folder and name of each carved file and keeps what is needed to take a choice back.
 * Both namers turn the record's extension into a row of a shared ExtensionTable. On a row's first
 * use in a pass they continue after what an earlier search left in the pass folder. They then
 * store an Undo under a new ticket and take the row's next folder place. PhotoNamer keeps one
 * counter over all types, so only its last choice can be given back; FileTypeNamer keeps a number
 * per row and one Undo per extension. nextName and opened reuse the extension, suffix and number
 * that prepare stored, so prepare must come first.
 */
#include "carving/carved_namer.hpp"

#include <algorithm>

#include "carving/earlier_results.hpp"
#include "saving/name_sanitiser.hpp"

namespace quendrix::carving {
namespace {

// Uses the row the table's prefix lookup finds; otherwise adds the extension and takes the table's
// last row as the new one.
ExtensionRow& rowFor(ExtensionTable& table, std::string_view extension) {
  if (auto* row = table.findByPrefix(extension)) return *row;
  table.add(extension);
  return table.rows().back();
}

}  // namespace

std::string carvedExtension(std::string_view recordExtension) {
  // An empty extension stays empty because substr(0) is taken; otherwise the first character is
  // dropped, so ".jpg" becomes "jpg" before sanitising.
  return saving::sanitizeName(recordExtension.substr(recordExtension.empty() ? 0 : 1));
}

std::string_view takeFolderPlace(ExtensionRow& row, std::uint64_t filesPerFolder) {
  // Example with 1000 files per folder: a count of 999 becomes 1000 in the same folder, while a
  // count of 1000 gives n = 1001, so the count restarts at 1 in the next folder name.
  const std::uint64_t n = row.count + 1;
  if (n <= filesPerFolder) {
    row.count = n;
  } else {
    row.count = 1;
    row.folderName = nextFolderName(row.extension, row.folderName);
  }
  return folderSuffix(row.folderName);
}

CarvedNamer::Undo CarvedNamer::remember(std::uint64_t ticket, const ExtensionTable& table,
                                        const ExtensionRow& row, std::uint64_t number) {
  // Stores an index rather than a pointer, so restore can check that the row is still in range;
  // row must lie in table's rows.
  const auto index = static_cast<std::size_t>(&row - table.rows().data());
  return {ticket, index, row.count, row.folderName, number};
}

bool CarvedNamer::restore(const Undo& undo, ExtensionTable& table) {
  // Ticket 0 marks an empty Undo (the default), so giving back after the record was cleared does
  // nothing.
  if (undo.ticket == 0 || undo.row >= table.rows().size()) return false;
  ExtensionRow& row = table.rows()[undo.row];
  row.count = undo.count;
  row.folderName = undo.folderName;
  return true;
}

void CarvedNamer::continueEarlierFolder(ExtensionRow& row, const std::filesystem::path& passRoot) {
  // Acts only on an untouched row, with no files counted and the folder still the bare extension;
  // a row already in use keeps its place.
  if (row.count != 0 || row.folderName != row.extension) return;
  if (auto earlier = lastExtensionFolder(passRoot, row.extension)) {
    // Adopting the earlier folder's entry count makes takeFolderPlace count on after those files,
    // and move to the next folder once that folder is full.
    row.folderName = std::move(earlier->name);
    row.count = earlier->entries;
  }
}

void PhotoNamer::beginPass(PassKind pass) {
  // The counter starts again for each pass; the first prepare raises it to the highest number
  // already on disk.
  prefix_ = pass == PassKind::General ? "GNDR" : "THDR";
  counter_ = 0;
  last_ = {};
  table_.resetFolders();
  // Clearing these makes the next prepare look again at the new pass folder.
  numbersLookedUp_ = false;
  foldersLookedUp_.clear();
}

void PhotoNamer::giveBack(std::uint64_t ticket) {
  // One number over all types: only the very last choice can be taken back.
  if (ticket != last_.ticket || !restore(last_, table_)) return;
  // Goes back to the number before the choice, which also undoes any numbers nextName used since,
  // so the next prepare reuses it.
  counter_ = last_.number;
  last_ = {};
}

CarvedNamer::Choice PhotoNamer::prepare(const FileType1& record,
                                        const std::filesystem::path& passRoot) {
  extension_ = carvedExtension(record.extension);
  ExtensionRow& row = rowFor(table_, extension_);
  if (!numbersLookedUp_) {
    // One number over all types: it goes on after the highest an earlier search left.
    counter_ = std::max(counter_, highestCarvedNumber(passRoot, prefix_));
    numbersLookedUp_ = true;
  }
  // insert().second is true only the first time this pass sees the extension.
  if (foldersLookedUp_.insert(row.extension).second) continueEarlierFolder(row, passRoot);
  // The Undo is taken before takeFolderPlace and the increment, so it holds the count, folder and
  // number from before the choice.
  last_ = remember(++tickets_, table_, row, counter_);
  suffix_ = std::string(takeFolderPlace(row, filesPerFolder_));
  ++counter_;
  // The name carries the counter after its increment: a counter of 41 names the file 42.
  return {passRoot / row.folderName, carvedFileName(prefix_, counter_, suffix_, extension_),
          extension_, tickets_};
}

std::string PhotoNamer::nextName() {
  // Each refused name uses up one number.
  ++counter_;
  return carvedFileName(prefix_, counter_, suffix_, extension_);
}

void FileTypeNamer::beginPass(PassKind pass) {
  // The rows are made fresh for the search; the second pass starts its folders again while
  // the numbers go on.
  if (pass == PassKind::Omitted) rows_.resetFolders();
  last_.clear();
  lookedUp_.clear();
}

void FileTypeNamer::giveBack(std::uint64_t ticket) {
  // Only the latest choice of each extension is kept, because prepare overwrites the entry, so an
  // older ticket finds nothing.
  for (auto it = last_.begin(); it != last_.end(); ++it) {
    if (it->second.ticket != ticket) continue;
    ExtensionRow* numberRow = rows_.findExact(it->first);
    // Puts the number back to its value before the choice, so the next file of that extension
    // reuses it.
    if (restore(it->second, rows_) && numberRow != nullptr)
      numberRow->lastFileNo = it->second.number;
    // The entry is dropped even when restore fails, so a ticket is given back at most once.
    last_.erase(it);
    return;
  }
}

CarvedNamer::Choice FileTypeNamer::prepare(const FileType1& record,
                                           const std::filesystem::path& passRoot) {
  extension_ = upperAscii(carvedExtension(record.extension));
  ExtensionRow& folderRow = rowFor(rows_, extension_);
  // The number row needs an exact match; when there is none, before stays 0 and each file of this
  // extension gets number 1.
  ExtensionRow* numberRow = rows_.findExact(extension_);
  if (lookedUp_.insert(extension_).second) {
    // Numbers run per extension: they go on after the highest an earlier search left.
    if (numberRow != nullptr) {
      // Counts names of the form EXT + digits that end in ".EXT", in this extension's folders
      // only.
      numberRow->lastFileNo =
          std::max(numberRow->lastFileNo, highestCarvedNumber(passRoot, extension_, extension_));
    }
    continueEarlierFolder(folderRow, passRoot);
  }
  const std::uint64_t before = numberRow != nullptr ? numberRow->lastFileNo : 0;
  last_[extension_] = remember(++tickets_, rows_, folderRow, before);
  suffix_ = std::string(takeFolderPlace(folderRow, filesPerFolder_));
  // Example: with lastFileNo 7 the file is number 8; lastFileNo changes only when opened records
  // the number actually used.
  number_ = before + 1;
  return {passRoot / folderRow.folderName, carvedFileName(extension_, number_, suffix_, extension_),
          extension_, tickets_};
}

std::string FileTypeNamer::nextName() {
  ++number_;
  return carvedFileName(extension_, number_, suffix_, extension_);
}

void FileTypeNamer::opened() {
  // Stores the number of the name that opened, after any numbers nextName used up on refused
  // names.
  if (auto* row = rows_.findExact(extension_)) row->lastFileNo = number_;
}

}  // namespace quendrix::carving
