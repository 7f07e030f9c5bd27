/*
 * Tests the list view's find and sort helpers on a small row set. listNameMatches decides a
 * case-blind substring match, and ListFinder uses it to record the indices of matching rows and to
 * build a status message. sortListRows orders rows by a column, either as text or as numbers
 * depending on columnSortKind.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fsrecovery/list_find.hpp"
#include "fsrecovery/list_sort.hpp"

namespace quendrix::fsrecovery {
namespace {

// Two rows share selfCluster 30 and two share size 85, so the sort tests also show where ties end
// up; one name holds non-ASCII letters.
std::vector<FileListRow> sampleRows() {
  return {{.name = "Holiday.JPG", .type = "Image File", .size = 900, .selfCluster = 30},
          {.name = "notes.txt", .type = "Text file", .size = 10000, .selfCluster = 4},
          {.name = "DCIM", .type = "FOLDER", .size = 0, .selfCluster = 200},
          {.name = "holiday (1).jpg", .type = "Image File", .size = 85, .selfCluster = 30},
          {.name = "\xC3\x89t\xC3\xA9.png", .type = "Image File", .size = 85, .selfCluster = 7}};
}

// The whole text must appear in the name as one run: "day jpg" fails because the name holds no
// space, and case is ignored for accented letters too.
TEST(ListFindTest, NameContainsTextWithoutRegardToCase) {
  struct Case {
    const char* name;
    const char* text;
    bool matches;
  };
  const Case cases[] = {
      {"Holiday.JPG", "holiday", true},
      {"Holiday.JPG", ".jpg", true},
      {"Holiday.JPG", "Holiday.JPG", true},
      {"Holiday.JPG", "olid", true},
      {"Holiday.JPG", "holidays", false},
      {"Holiday.JPG", "day jpg", false},
      {"\xC3\x89T\xC3\x89.png", "\xC3\xA9t\xC3\xA9", true},  // ÉTÉ / été
      {"\xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0", "\xD0\xBC\xD0\xBE\xD1\x81", true},
  };
  for (const auto& c : cases) EXPECT_EQ(listNameMatches(c.name, c.text), c.matches) << c.text;
}

TEST(ListFindTest, HighlightsMatchesAndReportsTheCount) {
  const auto rows = sampleRows();
  ListFinder finder;
  // Rows 0 and 3 both match, because the search ignores case.
  auto outcome = finder.find(rows, "HOLIDAY");
  EXPECT_EQ(outcome.result, ListFinder::Result::Found);
  EXPECT_EQ(outcome.message, "2 item(s) found.");
  EXPECT_EQ(finder.highlighted(), (std::set<std::size_t>{0, 3}));

  // Text made only of spaces counts as empty and is rejected before any row is checked.
  outcome = finder.find(rows, "   ");
  EXPECT_EQ(outcome.result, ListFinder::Result::EmptyText);
  EXPECT_EQ(outcome.message, "Please enter some text.");
  EXPECT_TRUE(finder.highlighted().empty());  // another text clears the highlights

  // Searching the same text twice still reports one match and one highlight, so repeated finds do
  // not pile up.
  finder.find(rows, "notes");
  outcome = finder.find(rows, "notes");
  EXPECT_EQ(outcome.count, 1u);
  EXPECT_EQ(finder.highlighted(), (std::set<std::size_t>{1}));

  // A search that matches nothing also clears the previous highlights.
  outcome = finder.find(rows, "zzz");
  EXPECT_EQ(outcome.result, ListFinder::Result::NoneFound);
  EXPECT_EQ(outcome.message, "No item found.");
  EXPECT_TRUE(finder.highlighted().empty());
}

// Sorts a fresh copy of the sample rows and returns their names, each followed by "|".
std::string namesAfterSort(ListColumn column, bool ascending) {
  auto rows = sampleRows();
  sortListRows(rows, column, ascending);
  std::string out;
  for (const auto& row : rows) out += row.name + "|";
  return out;
}

TEST(ListSortTest, TextOrNumericByColumn) {
  struct Case {
    ListColumn column;
    bool ascending;
    const char* names;
  };
  // Size sorts numerically, so 900 comes before 10000 where text order would put "10000" first.
  // Tied rows, such as the two of size 85 or the two at cluster 30, come out in input order. For
  // Type, "FOLDER" < "Image File" < "Text file".
  const Case cases[] = {
      {ListColumn::Name, true, "DCIM|holiday (1).jpg|Holiday.JPG|notes.txt|\xC3\x89t\xC3\xA9.png|"},
      {ListColumn::Size, true, "DCIM|holiday (1).jpg|\xC3\x89t\xC3\xA9.png|Holiday.JPG|notes.txt|"},
      {ListColumn::Size, false,
       "notes.txt|Holiday.JPG|holiday (1).jpg|\xC3\x89t\xC3\xA9.png|DCIM|"},
      {ListColumn::SelfCluster, true,
       "notes.txt|\xC3\x89t\xC3\xA9.png|Holiday.JPG|holiday (1).jpg|DCIM|"},
      {ListColumn::Type, true, "DCIM|Holiday.JPG|holiday (1).jpg|\xC3\x89t\xC3\xA9.png|notes.txt|"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(namesAfterSort(c.column, c.ascending), c.names) << static_cast<int>(c.column);
  }
  EXPECT_EQ(columnSortKind(ListColumn::Size), SortKind::Numeric);
  EXPECT_EQ(columnSortKind(ListColumn::Date), SortKind::Text);
}

}  // namespace
}  // namespace quendrix::fsrecovery
