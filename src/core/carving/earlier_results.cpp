/*
 * Looks at what an earlier search left in a pass folder, so a new search can go on after it. It
 * finds the highest carved number in the extension folders, and the last folder of an extension's
 * family with its entry count. It also tells whether a search folder already holds any file.
 * Errors from listing or status calls end the listing quietly, so a missing folder counts as
 * empty.
 */
#include "carving/earlier_results.hpp"

#include <charconv>

namespace quendrix::carving {
namespace {

// Long enough for any 64-bit number, short enough that none overflows.
constexpr std::size_t kMaxDigits = 19;

// Example: with prefix GNDR, "GNDR42_001.jpg" yields 42. "GNDR42" fails because the digits reach
// the end, and "GNDRx" fails because no digit follows the prefix.
std::optional<std::uint64_t> carvedNumber(std::string_view name, std::string_view prefix,
                                          std::string_view extension) {
  if (!name.starts_with(prefix)) return std::nullopt;
  const std::string_view rest = name.substr(prefix.size());
  std::size_t digits = 0;
  while (digits < rest.size() && rest[digits] >= '0' && rest[digits] <= '9') ++digits;
  if (digits == 0 || digits > kMaxDigits || digits == rest.size()) return std::nullopt;
  if (rest[digits] != '_' && rest[digits] != '.') return std::nullopt;
  if (!extension.empty()) {
    const auto dot = name.rfind('.');
    // The text after the last dot must equal the extension exactly, case included.
    if (dot == std::string_view::npos || name.substr(dot + 1) != extension) return std::nullopt;
  }
  std::uint64_t number = 0;
  // The result is not checked: at most 19 digits always fit in 64 bits.
  std::from_chars(rest.data(), rest.data() + digits, number);
  return number;
}

// The folder's place in its extension's family: 0 for the extension's own folder, N for
// "<extension>_N"; nullopt for any other folder.
std::optional<std::uint64_t> familyIndex(std::string_view folder, std::string_view extension) {
  // Example for extension "JPG": "JPG" gives 0 and "JPG_002" gives 2. "JPG_" fails the size check,
  // while "JPG_x" and "JPG_2a" fail the from_chars checks.
  if (folder == extension) return 0;
  if (!folder.starts_with(extension) || folder.size() <= extension.size() + 1 ||
      folder[extension.size()] != '_') {
    return std::nullopt;
  }
  const std::string_view digits = folder.substr(extension.size() + 1);
  if (digits.size() > kMaxDigits) return std::nullopt;
  std::uint64_t index = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), index);
  if (ec != std::errc{} || end != digits.data() + digits.size()) return std::nullopt;
  return index;
}

}  // namespace

std::uint64_t highestCarvedNumber(const std::filesystem::path& passRoot, std::string_view prefix,
                                  std::string_view extension) {
  std::uint64_t highest = 0;
  std::error_code ec;
  for (std::filesystem::directory_iterator folders(passRoot, ec), end; !ec && folders != end;
       folders.increment(ec)) {
    std::error_code statEc;
    if (!folders->is_directory(statEc)) continue;
    const std::string folderName = folders->path().filename().string();
    // With an extension, only that extension's family folders are read; without one, every
    // subfolder is.
    if (!extension.empty() && !familyIndex(folderName, extension)) continue;
    std::error_code listEc;
    for (std::filesystem::directory_iterator files(folders->path(), listEc), last;
         !listEc && files != last; files.increment(listEc)) {
      const std::string name = files->path().filename().string();
      if (const auto number = carvedNumber(name, prefix, extension); number && *number > highest)
        highest = *number;
    }
  }
  return highest;
}

std::optional<EarlierFolder> lastExtensionFolder(const std::filesystem::path& passRoot,
                                                 std::string_view extensionText) {
  std::optional<std::uint64_t> best;
  std::filesystem::path bestPath;
  std::error_code ec;
  for (std::filesystem::directory_iterator folders(passRoot, ec), end; !ec && folders != end;
       folders.increment(ec)) {
    std::error_code statEc;
    if (!folders->is_directory(statEc)) continue;
    const auto index = familyIndex(folders->path().filename().string(), extensionText);
    // The highest index wins, and the bare extension folder counts as 0.
    if (index && (!best || *index > *best)) {
      best = index;
      bestPath = folders->path();
    }
  }
  if (!best) return std::nullopt;
  EarlierFolder folder{bestPath.filename().string(), 0};
  std::error_code listEc;
  for (std::filesystem::directory_iterator files(bestPath, listEc), last; !listEc && files != last;
       files.increment(listEc)) {
    // Every entry is counted, whether a file or a subfolder.
    ++folder.entries;
  }
  return folder;
}

bool hasEarlierResults(const std::filesystem::path& searchFolder) {
  std::error_code ec;
  for (std::filesystem::recursive_directory_iterator it(searchFolder, ec), end; !ec && it != end;
       it.increment(ec)) {
    std::error_code statEc;
    // Any entry that is not a directory, at any depth, counts as an earlier result; empty folders
    // alone do not.
    if (!it->is_directory(statEc)) return true;
  }
  return false;
}

}  // namespace quendrix::carving
