// The text table (cut to fit, printable cells) and the CSV records.
#include "admin/table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "admin/text_width.h"
#include "admin_test_support.h"

namespace {

using admin::FormatTable;
using admin::TableColumn;
using admin::TableRow;

using admin_testing::SplitLines;

TEST(Table, NaturalWidthsWhenTheyFit) {
  std::vector<TableColumn> columns = {{"WHERE", 1, false}, {"ID", 1, true}, {"TEXT", 1, false}};
  std::vector<TableRow> rows = {{"a.txt:1", "5", "Hello"}, {"a.txt:12", "-3", "Hi"}};
  EXPECT_EQ(FormatTable(columns, rows, 80),
            "WHERE     ID  TEXT\n"
            "a.txt:1    5  Hello\n"
            "a.txt:12  -3  Hi\n");
}

TEST(Table, TheWidestColumnGivesWayFirst) {
  // A number is never cut: its floor is its full width.
  std::vector<TableColumn> columns = {{"WHERE", 1, false}, {"CID", 10, true}, {"TEXT", 4, false}};
  std::vector<TableRow> rows = {
      {"news.txt:3", "348485", "The server room is closed on Saturday for maintenance"},
      {"news.txt:10", "20810", "abc"}};
  std::string table = FormatTable(columns, rows, 40);
  std::vector<std::string> lines = SplitLines(table);
  ASSERT_EQ(lines.size(), 3u);
  // 11 + 2 + 6 + 2 columns are taken; the text keeps the 19 that are left.
  EXPECT_EQ(lines[1], "news.txt:3   348485  The server room i..");
  EXPECT_EQ(lines[2], "news.txt:10   20810  abc");
  for (const std::string& line : lines) EXPECT_LE(admin::DisplayWidth(line), 40) << line;

  // Narrower still: the file column gives way too, and the number keeps its width.
  lines = SplitLines(FormatTable(columns, rows, 20));
  EXPECT_EQ(lines[0], "WHERE     CID  TEXT");
  EXPECT_EQ(lines[1], "new..  348485  The..");
  for (const std::string& line : lines) EXPECT_LE(admin::DisplayWidth(line), 20) << line;
}

TEST(Table, AHeavierColumnKeepsMoreRoom) {
  std::vector<TableRow> rows = {{std::string(30, 'a'), std::string(30, 'b')}};
  // Equal weights share the 38 columns left by the gap: 19 and 19.
  std::vector<std::string> even =
      SplitLines(FormatTable({{"A", 1, false}, {"B", 1, false}}, rows, 40));
  EXPECT_EQ(even[1], std::string(17, 'a') + "..  " + std::string(17, 'b') + "..");
  // Weight 3 for B: B keeps about three times A's width (9 and 29).
  std::vector<std::string> heavy =
      SplitLines(FormatTable({{"A", 1, false}, {"B", 1, false, 3}}, rows, 40));
  EXPECT_EQ(heavy[1], std::string(7, 'a') + "..  " + std::string(27, 'b') + "..");
}

TEST(Table, CellsAreMadePrintableAndCutBetweenCharacters) {
  std::vector<TableColumn> columns = {{"T", 1, false}};
  // An escape sequence and a bell never reach the terminal; a tab is a blank.
  EXPECT_EQ(FormatTable(columns, {{"a\x1B[2J\tb\x07\xFF"}}, 80), "T\na?[2J b??\n");
  // Two-column characters are never split: 7 columns leave room for 2 of
  // them and the cut mark, in 7 columns at most.
  std::string wide = "\xE6\x97\xA5\xE6\x97\xA5\xE6\x97\xA5\xE6\x97\xA5";
  std::vector<std::string> lines = SplitLines(FormatTable(columns, {{wide}}, 7));
  EXPECT_EQ(lines[1], "\xE6\x97\xA5\xE6\x97\xA5..");
}

TEST(Csv, Rfc4180Quoting) {
  struct Case {
    std::string Field;
    std::string Want;
  };
  const Case cases[] = {
      {"plain", "plain"},
      {"", ""},
      {" blanks kept ", " blanks kept "},
      {"a,b", "\"a,b\""},
      {"say \"hi\"", "\"say \"\"hi\"\"\""},
      {"two\nlines", "\"two\nlines\""},
      {"cr\r", "\"cr\r\""},
  };
  for (const Case& c : cases) EXPECT_EQ(admin::CsvField(c.Field), c.Want) << c.Field;
  EXPECT_EQ(admin::CsvRecord({"news.txt:3", "Yes,Y,Sure", "alice bob", ""}),
            "news.txt:3,\"Yes,Y,Sure\",alice bob,\r\n");
}

}  // namespace
