// Where the help and the manual put extra breaks on a small screen.
#include "help/screen_pages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Want holds the index of each line that gets a break before it, counted from 0; an empty list
// means the page is shown in one piece.
struct Case {
  const char* Name;
  std::vector<int> Rows;  // screen rows of each line of the page
  int Used;               // rows on the screen before the page
  int ScreenRows;
  bool Last;
  std::vector<std::size_t> Want;
};

// A piece followed by a pause may fill the screen less 3 rows, the last piece of the last page the
// screen less 1. On 12 rows that gives 9 lines a piece, so 22 lines break at 9 and 18. On a last
// page of 20 lines, the 11 left after the first 9 fit without another break.
TEST(ExtraBreaks, OnlyWhereThePageDoesNotFit) {
  const std::vector<int> lines22(22, 1);
  const std::vector<int> lines24(24, 1);
  const std::vector<Case> cases = {
      {"22 lines fit 25 rows above a break", lines22, 0, 25, false, {}},
      {"23 lines do not", std::vector<int>(23, 1), 0, 25, false, {22}},
      {"the last page may take 24 rows", lines24, 0, 25, true, {}},
      {"but not 25", std::vector<int>(25, 1), 0, 25, true, {22}},
      {"rows already on the screen count", lines22, 2, 25, false, {20}},
      {"a 12-row screen", lines22, 0, 12, false, {9, 18}},
      {"the last piece of the last page fills the screen",
       std::vector<int>(20, 1),
       0,
       12,
       true,
       {9}},
      {"wrapped lines take their rows", {3, 3, 3, 3}, 0, 12, false, {3}},
      {"a line longer than the screen is a piece of its own", {1, 20, 1}, 0, 12, false, {1, 2}},
      {"a tiny screen shows one line a piece", {1, 1, 1}, 0, 2, false, {1, 2}},
      {"an empty page", {}, 0, 25, false, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(help::ExtraBreaks(c.Rows, c.Used, c.ScreenRows, c.Last), c.Want) << c.Name;
  }
}

// The text comes back unchanged, without a line end added to an unfinished last line.
TEST(Captured, IsWhatTheWriterWrote) {
  EXPECT_EQ(help::Captured([](std::FILE* f) { std::fputs("a\nb", f); }), "a\nb");
  EXPECT_EQ(help::Captured([](std::FILE*) {}), "");
}

}  // namespace
