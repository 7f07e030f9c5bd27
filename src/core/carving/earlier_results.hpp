#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace quendrix::carving {

// What an earlier search left in a pass folder, so that a new search into the same
// destination adds its files after them and never writes over them.

// The highest number among the carved names in the pass folder's extension folders that are
// prefix + digits, then "_" or ".", and (when extension is given) end in "." + extension.
// 0 when there is none.
std::uint64_t highestCarvedNumber(const std::filesystem::path& passRoot, std::string_view prefix,
                                  std::string_view extension = {});

// The last folder of an extension's family in the pass folder (the extension itself, then
// "_001", "_002" ...: the highest) and how many entries it holds.
struct EarlierFolder {
  std::string name;
  std::uint64_t entries = 0;
};
std::optional<EarlierFolder> lastExtensionFolder(const std::filesystem::path& passRoot,
                                                 std::string_view extensionText);

// True when the search folder already holds files of an earlier search.
bool hasEarlierResults(const std::filesystem::path& searchFolder);

}  // namespace quendrix::carving
