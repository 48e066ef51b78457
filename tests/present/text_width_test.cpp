// Display widths and screen rows of text lines, in a UTF-8 locale and in the
// C locale.
#include "present/text_width.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

#include "support/scoped_state.h"

namespace {

using testing_support::ScopedLocale;

// One line of text and the columns it should take when printed from the first column, so a tab's
// share depends on what stands before it: in "ab\tc" the tab runs from column 2 to 8 and the c
// makes 9.
struct WidthCase {
  const char* Name;
  std::string Text;
  int Width;
};

TEST(DisplayWidth, InAUtf8Locale) {
  ScopedLocale utf8("C.UTF-8");
  // An ASSERT, since without the UTF-8 locale the multibyte cases below would fail for the wrong
  // reason.
  ASSERT_TRUE(utf8.Ok);
  const std::vector<WidthCase> cases = {
      {"empty", "", 0},
      {"ascii", "News line", 9},
      {"two-byte letters", "J\xc3\xa4rvi \xc3\x96land", 11},  // Järvi Öland
      {"wide characters", "\xe6\x97\xa5\xe6\x9c\xac", 4},     // 日本
      {"combining mark", "e\xcc\x81", 1},                     // e + acute
      {"tab to the next stop", "ab\tc", 9},
      {"tab at a stop", "12345678\tx", 17},
      {"two tabs", "\t\t", 16},
      {"invalid byte counts one",
       "a\xff"
       "b",
       3},
      {"cut-off sequence counts its bytes", "a\xe6\x97", 3},
      {"lone continuation byte", "\x80x", 2},
      {"control characters take no column",
       "a\x1b"
       "b\x07",
       2},
  };
  for (const WidthCase& c : cases) EXPECT_EQ(present::DisplayWidth(c.Text), c.Width) << c.Name;
}

TEST(DisplayWidth, InTheCLocaleEveryHighByteIsOneColumn) {
  ScopedLocale c("C");
  ASSERT_TRUE(c.Ok);
  // Six bytes make six columns, although the same text shows as five letters in UTF-8.
  EXPECT_EQ(present::DisplayWidth("J\xc3\xa4rvi"), 6);
  EXPECT_EQ(present::DisplayWidth("\xe6\x97\xa5"), 3);
  // Here the first character is just the first byte, so the result is 1 where the UTF-8 locale
  // gives 2.
  EXPECT_EQ(present::CharacterWidth("\xe6\x97\xa5"), 1);
}

TEST(CharacterWidth, OfTheFirstCharacter) {
  ScopedLocale utf8("C.UTF-8");
  ASSERT_TRUE(utf8.Ok);
  EXPECT_EQ(present::CharacterWidth("a"), 1);
  EXPECT_EQ(present::CharacterWidth("\xc3\xa4x"), 1);
  EXPECT_EQ(present::CharacterWidth("\xe6\x97\xa5x"), 2);
  EXPECT_EQ(present::CharacterWidth("\xcc\x81"), 0);
  // A tab on its own counts 1, because its real width depends on a column that this function isn't
  // given; DisplayWidth does the expansion to the next stop.
  EXPECT_EQ(present::CharacterWidth("\t"), 1);
  EXPECT_EQ(present::CharacterWidth(""), 0);
}

struct RowsCase {
  const char* Name;
  std::string Line;
  int Columns;
  int Rows;
};

// Rows can't be had from the total width alone when wide characters are involved. At 79 columns a
// row holds 39 of them, so 118 need 4 rows, while 236 columns divided by 79 and rounded up would
// give 3.
TEST(ScreenRowsOf, WrappedAsATerminalWrapsThem) {
  ScopedLocale utf8("C.UTF-8");
  ASSERT_TRUE(utf8.Ok);
  const std::string wide = "\xe6\x97\xa5";  // 日, two columns
  auto times = [](const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
  };
  const std::vector<RowsCase> cases = {
      {"empty line is one row", "", 80, 1},
      {"short line", "abc", 80, 1},
      {"exactly the width", std::string(80, 'x'), 80, 1},
      {"one more", std::string(81, 'x'), 80, 2},
      {"three rows", std::string(200, 'x'), 80, 3},
      {"narrow screen", std::string(41, 'x'), 40, 2},
      {"two-byte letters count once", times("\xc3\xa4", 80), 80, 1},
      {"wide characters fill two columns", times(wide, 40), 80, 1},
      {"41 wide characters", times(wide, 41), 80, 2},
      // 39 wide characters fill 78 of 79 columns; the 40th moves on.
      {"a wide character that no longer fits", times(wide, 118), 79, 4},
      {"tab stops", "\t\t\t\t\t\t\t\t\t\tx", 80, 2},
      {"one column", "abc", 1, 3},
      {"no columns counts as one", "abc", 0, 3},
      {"width larger than the screen", wide, 1, 1},
  };
  for (const RowsCase& c : cases) {
    EXPECT_EQ(present::ScreenRowsOf(c.Line, c.Columns), c.Rows) << c.Name;
  }
}

// For narrow characters the rows are the display width divided by the
// columns, rounded up, at least one.
TEST(ScreenRowsOf, MatchesTheWidthForNarrowText) {
  ScopedLocale utf8("C.UTF-8");
  ASSERT_TRUE(utf8.Ok);
  for (int columns : {1, 7, 40, 80, 132}) {
    for (int length = 0; length <= 300; length += 13) {
      std::string line;
      // Every third character takes two bytes but one column, so counting bytes would show: length
      // 13 is 18 bytes, 3 rows of 7 instead of 2.
      for (int i = 0; i < length; ++i) line += (i % 3 == 0) ? "\xc3\xa4" : "x";
      int width = present::DisplayWidth(line);
      // The rounding alone gives 0 for an empty line, which still takes a row. Width 13 at 7
      // columns gives (13 + 6) / 7 = 2.
      int want = width == 0 ? 1 : (width + columns - 1) / columns;
      EXPECT_EQ(present::ScreenRowsOf(line, columns), want) << columns << " " << length;
    }
  }
}

}  // namespace
