#pragma once

#include <string>
#include <string_view>

namespace quendrix::text {

// UTF-8 text as code points with upper-case letters folded to lower case: ASCII, Latin-1,
// Latin Extended-A, Greek and Cyrillic. Malformed bytes stand for themselves.
std::u32string foldCase(std::string_view utf8);

// Whether `text` occurs in `within`, without regard to case.
bool containsIgnoringCase(std::string_view within, std::string_view text);

}  // namespace quendrix::text
