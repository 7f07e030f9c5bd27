#pragma once

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "fsrecovery/file_list_row.hpp"

namespace quendrix::fsrecovery {

// Whether a row's name matches a Find-in-List text: the name contains it, without regard to
// case.
bool listNameMatches(std::string_view name, std::string_view text);

// The colour of rows that matched, as 0xRRGGBB.
inline constexpr std::uint32_t kFoundRowColour = 0xFFFA00;

// Find in List over the rows of the results list. Matching rows stay highlighted until a
// search for another text.
class ListFinder {
 public:
  enum class Result { EmptyText, Found, NoneFound };
  struct Outcome {
    Result result = Result::NoneFound;
    std::size_t count = 0;
    std::string message;  // "Please enter some text.", "%d item(s) found." or "No item found."
  };

  Outcome find(const std::vector<FileListRow>& rows, std::string_view text);
  // Row indices to draw in kFoundRowColour.
  const std::set<std::size_t>& highlighted() const { return highlighted_; }
  void clearHighlights() { highlighted_.clear(); }

 private:
  std::string lastText_;
  std::set<std::size_t> highlighted_;
};

}  // namespace quendrix::fsrecovery
