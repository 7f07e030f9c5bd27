/*
 * Tests sanitizeName in two ways. A table of inputs and byte limits is checked for exact results
 * and for idempotence. Then hostile names are joined under a root and normalised, to check that
 * each one stays a single entry directly inside that root.
 */
#include "saving/name_sanitiser.hpp"

#include <gtest/gtest.h>

#include <filesystem>

namespace quendrix::saving {
namespace {

// Path separators and control bytes, including NUL, tab, newline and 0x7f, become '_'. A name made
// only of dots becomes underscores, but "..x" is kept. An empty name becomes "_". Cutting to the
// byte limit never splits a UTF-8 sequence: "€€" is 6 bytes, so a limit of 5 keeps one "€". The
// cut is applied before the dot check. A limit of 0 leaves "x" uncut.
TEST(NameSanitiserTest, TableOfNames) {
  struct Case {
    std::string in;
    std::size_t max;
    std::string out;
  } cases[] = {
      {"jpg", kMaxNameBytes, "jpg"},
      {"../x", kMaxNameBytes, ".._x"},
      {"..", kMaxNameBytes, "__"},
      {".", kMaxNameBytes, "_"},
      {"", kMaxNameBytes, "_"},
      {"a/b\\c", kMaxNameBytes, "a_b_c"},
      {std::string("nul\0x", 5), kMaxNameBytes, "nul_x"},
      {"tab\there\x7f\n", kMaxNameBytes, "tab_here__"},
      {"..x", kMaxNameBytes, "..x"},
      {"abcdef", 4, "abcd"},
      {"ab\xC3\xA9z", 3, "ab"},          // é would be split: cut before it
      {"ab\xC3\xA9z", 4, "ab\xC3\xA9"},  // whole sequence fits
      {"\xE2\x82\xAC\xE2\x82\xAC", 5, "\xE2\x82\xAC"},
      {"...", 2, "__"},  // cut to "..", which is refused in turn
      {"x", 0, "x"},
  };
  for (const auto& c : cases) {
    const auto got = sanitizeName(c.in, c.max);
    EXPECT_EQ(got, c.out) << c.in;
    // Sanitising its own output must not change it, so a saved name is stable if it is processed
    // again.
    EXPECT_EQ(sanitizeName(got, c.max), got) << "not idempotent for " << c.in;
  }
}

TEST(NameSanitiserTest, NoNameLeavesItsFolder) {
  const std::filesystem::path root = "/dest/root";
  for (const char* hostile : {"..", "../..", "/etc", "a/../../b", ".", "", "\\..\\x"}) {
    // Uses the default byte limit. After lexically_normal, the parent must still be the root,
    // which rules out climbing out and absolute names.
    const auto joined = (root / sanitizeName(hostile)).lexically_normal();
    EXPECT_EQ(joined.parent_path(), root) << hostile;
  }
}

}  // namespace
}  // namespace quendrix::saving
