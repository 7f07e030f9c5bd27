/*
 * Counts and highlights the rows whose name contains the search text, without regard to case.
 */
#include "fsrecovery/list_find.hpp"

#include "storage/text_trim.hpp"
#include "text/case_fold.hpp"

namespace quendrix::fsrecovery {

bool listNameMatches(std::string_view name, std::string_view text) {
  return text::containsIgnoringCase(name, text);
}

ListFinder::Outcome ListFinder::find(const std::vector<FileListRow>& rows, std::string_view text) {
  // Highlights build up across searches for the same text and are dropped only when the text
  // changes. A blank text still becomes the last text.
  if (text != lastText_) highlighted_.clear();
  lastText_ = std::string(text);
  if (storage::trimmed(text).empty()) {
    return {Result::EmptyText, 0, "Please enter some text."};
  }
  std::size_t count = 0;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (!listNameMatches(rows[i].name, text)) continue;
    highlighted_.insert(i);
    ++count;
  }
  if (count == 0) return {Result::NoneFound, 0, "No item found."};
  return {Result::Found, count, std::to_string(count) + " item(s) found."};
}

}  // namespace quendrix::fsrecovery
