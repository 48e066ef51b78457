// The presentation driven by a scripted console and clock: what reaches the
// screen, in which order, which keys are read where, and the enforced wait.
#include "present/presentation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "newsfile/item_list.h"
#include "settings/run_settings.h"
#include "support/scripted_console.h"

namespace {

const std::string kClear = "\x1b[2J\x1b[H";
const std::string kPagePrompt = "\nPress any key to continue! ";
const std::string kAckPagePrompt = "\n\n\nPress any key to continue! ";
const std::string kBlankRow = "\r" + std::string(79, ' ') + "\r";

newsfile::NewsItem Item(const std::string& tag, int lines, bool ack = false) {
  newsfile::NewsItem item;
  item.AckRequired = ack ? 1 : 0;
  for (int i = 1; i <= lines; ++i) item.Lines.push_back(tag + std::to_string(i));
  return item;
}

// The printed form of lines `from` to `to` of an item made by Item().
std::string Lines(const std::string& tag, int from, int to) {
  std::string text;
  for (int i = from; i <= to; ++i) text += tag + std::to_string(i) + "\n";
  return text;
}

// The dialogue's output for the default prompt and responses, answered with "yes".
std::string DefaultDialogue() {
  return "\nThe correct response(s) are: 'YES,Y,SURE'\n" + kBlankRow +
         "Do you acknowledge this? yes";
}

struct Presentation : ::testing::Test {
  testing_support::ScopedConsole Scoped;
  testing_support::ScriptedConsole& Con = Scoped.Console;
  settings::RunSettings Settings;
  std::vector<newsfile::NewsItem> NewsItemList;
  void SetUp() override {
    Settings.MachineMode = 1;
    Settings.BlankLine.assign(79, ' ');
  }
};

TEST_F(Presentation, EmptyListPrintsNothingAndReadsNoKey) {
  Con.TypeAhead = {'a', 'b'};
  present::PresentNewsData(NewsItemList, Settings);
  EXPECT_EQ(Con.Output, "");
  EXPECT_TRUE(Con.KeyReadAt.empty());
  EXPECT_EQ(Con.TypeAhead.size(), 2u);
}

// The first pass pages at 23 rows of text lines and separators; the final page
// prompt comes only when text lines were printed after the last one.
TEST_F(Presentation, FirstPassPaging) {
  struct Case {
    const char* name;
    std::vector<newsfile::NewsItem> items;
    std::string want;
  };
  std::vector<newsfile::NewsItem> ackOnly(23, Item("K", 1, true));
  std::string ackOnlyDialogues;
  for (int i = 0; i < 23; ++i) ackOnlyDialogues += "\n" + kClear + "K1\n" + DefaultDialogue();
  const std::vector<Case> cases = {
      {"five lines",
       {Item("A", 5)},
       kClear + Lines("A", 1, 5) + "\n" + kPagePrompt + "\n\n" + "\n" + "\n\n"},
      {"two items share a page",
       {Item("A", 3), Item("B", 4)},
       kClear + Lines("A", 1, 3) + "\n" + Lines("B", 1, 4) + "\n" + kPagePrompt + "\n\n" + "\n\n" +
           "\n\n"},
      {"exactly 23 lines",
       {Item("A", 23)},
       kClear + Lines("A", 1, 23) + kPagePrompt + kClear + "\n" + "\n" + "\n\n"},
      {"22 lines and the separator fill the page",
       {Item("A", 22)},
       kClear + Lines("A", 1, 22) + "\n" + kPagePrompt + kClear + "\n" + "\n\n"},
      {"24 lines",
       {Item("A", 24)},
       kClear + Lines("A", 1, 23) + kPagePrompt + kClear + "A24\n\n" + kPagePrompt + "\n\n" + "\n" +
           "\n\n"},
      {"50 lines over three pages",
       {Item("A", 50)},
       kClear + Lines("A", 1, 23) + kPagePrompt + kClear + Lines("A", 24, 46) + kPagePrompt +
           kClear + Lines("A", 47, 50) + "\n" + kPagePrompt + "\n\n" + "\n" + "\n\n"},
      {"23 separators of acknowledged items fill a page", ackOnly,
       kClear + std::string(23, '\n') + kPagePrompt + kClear + ackOnlyDialogues + "\n\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing_support::ScopedConsole scoped;
    // The page prompts take end of input as their key; the dialogues get their answers.
    if (c.items[0].AckRequired == 1) scoped.Console.Type(" ");
    for (int i = 0; i < 23; ++i) scoped.Console.Type("yes\r");
    NewsItemList = c.items;
    present::PresentNewsData(NewsItemList, Settings);
    EXPECT_EQ(scoped.Console.Output, c.want);
  }
}

TEST_F(Presentation, OnlyAcknowledgedItemsHaveNoPagePrompt) {
  NewsItemList = {Item("A", 2, true), Item("B", 1, true)};
  Con.Type("yes\rsure\r");
  present::PresentNewsData(NewsItemList, Settings);
  EXPECT_EQ(Con.Output, kClear + "\n\n" + "\n" + kClear + Lines("A", 1, 2) + DefaultDialogue() +
                            "\n" + kClear + "B1\n" +
                            "\nThe correct response(s) are: 'YES,Y,SURE'\n" + kBlankRow +
                            "Do you acknowledge this? sure" + "\n\n");
  EXPECT_TRUE(Con.SleptUntil.empty());
}

// A title leads the first page with its separator row like any item, but it
// has no row of its own in the second pass.
TEST_F(Presentation, TitleLeadsTheFirstPageAndSkipsTheSecondPass) {
  newsfile::NewsItem title = Item("T", 2);
  title.Title = true;
  NewsItemList = {title, Item("A", 1), Item("K", 1, true)};
  Con.Type(" yes\r");
  present::PresentNewsData(NewsItemList, Settings);
  EXPECT_EQ(Con.Output, kClear + Lines("T", 1, 2) + "\n" + "A1\n" + "\n" + "\n" + kPagePrompt +
                            "\n\n" + "\n" + "\n" + kClear + "K1\n" + DefaultDialogue() + "\n\n");
}

// The key is taken, and the run goes on only when the clock reads the page
// start plus 2: one sleep to that second, none when the user was slow enough.
TEST_F(Presentation, EnforcedWait) {
  struct Case {
    long secondsPerKey;
    long sleepLimit;
    std::vector<long> wantSleeps;
    long wantClock;
  };
  const std::vector<Case> cases = {
      {0, 0, {1002}, 1002},
      {1, 0, {1002}, 1002},
      {2, 0, {}, 1002},
      {5, 0, {}, 1005},
      // The clock jumps back while the key is read: one sleep of at most two
      // seconds, not a wait until the clock has caught up.
      {-10, 2, {1002}, 992},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.secondsPerKey);
    testing_support::ScopedConsole scoped;
    scoped.Console.SecondsPerKey = c.secondsPerKey;
    scoped.Console.SleepLimit = c.sleepLimit;
    scoped.Console.Type(" ");
    NewsItemList = {Item("A", 5)};
    present::PresentNewsData(NewsItemList, Settings);
    EXPECT_EQ(scoped.Console.SleptUntil, c.wantSleeps);
    EXPECT_EQ(scoped.Console.Clock, c.wantClock);
    // One key answers the page; a sleep before it would leave the clock past 1002
    // in the cases of a quick key.
    EXPECT_EQ(scoped.Console.KeyReadAt.size(), 1u);
  }
}

// Each page of the first pass times its own wait from when that page appeared.
TEST_F(Presentation, EveryPageStartsItsOwnWait) {
  NewsItemList = {Item("A", 30)};
  Con.Type("  ");
  present::PresentNewsData(NewsItemList, Settings);
  EXPECT_EQ(Con.SleptUntil, (std::vector<long>{1002, 1004}));
  ASSERT_GE(Con.KeyReadAt.size(), 2u);
  EXPECT_EQ(Con.Output.substr(0, Con.KeyReadAt[0]), kClear + Lines("A", 1, 23) + kPagePrompt);
}

TEST_F(Presentation, TypeAheadNeverReachesAPromptOrADialogue) {
  NewsItemList = {Item("A", 3), Item("B", 1, true)};
  // Keys typed before the run would answer the page prompt and start a wrong
  // response; keys typed while the first page was shown would too.
  Con.TypeAhead = {'n', 'o', '\r'};
  Con.Type(" yes\r");
  bool first = true;
  Con.AfterKeyRead = [&](int) {
    if (first) Con.TypeAhead.insert(Con.TypeAhead.end(), {'x', '\r'});
    first = false;
  };
  present::PresentNewsData(NewsItemList, Settings);
  EXPECT_EQ(Con.Output, kClear + Lines("A", 1, 3) + "\n\n" + kPagePrompt + "\n\n" + "\n" + "\n" +
                            kClear + "B1\n" + DefaultDialogue() + "\n\n");
  EXPECT_TRUE(Con.TypeAhead.empty());
}

// The second pass shows 21 text lines a page, then three empty rows and a
// prompt without an enforced wait.
TEST_F(Presentation, SecondPassPagesOf21Lines) {
  NewsItemList = {Item("A", 45, true)};
  Con.SecondsPerKey = 0;
  Con.Type("  yes\r");
  present::PresentNewsData(NewsItemList, Settings);
  EXPECT_EQ(Con.Output, kClear + "\n" + "\n" + kClear + Lines("A", 1, 21) + kAckPagePrompt +
                            kClear + Lines("A", 22, 42) + kAckPagePrompt + kClear +
                            Lines("A", 43, 45) + DefaultDialogue() + "\n\n");
  EXPECT_TRUE(Con.SleptUntil.empty());
}

TEST_F(Presentation, ItemPromptAndResponsesOverTheDefaults) {
  Settings.PromptLine = "Default? ";
  Settings.PromptResponse = "Ok";
  newsfile::NewsItem own = Item("A", 1, true);
  own.Prompt = "Read it? ";
  own.Response = "Done,Read";
  newsfile::NewsItem onlyPrompt = Item("B", 1, true);
  onlyPrompt.Prompt = "";
  NewsItemList = {own, onlyPrompt};
  Con.Type("read\rok\r");
  present::PresentNewsData(NewsItemList, Settings);
  EXPECT_EQ(Con.Output, kClear + "\n\n" + "\n" + kClear + "A1\n\n" +
                            "The correct response(s) are: 'DONE,READ'\n" + kBlankRow +
                            "Read it? read" + "\n" + kClear + "B1\n\n" +
                            "The correct response(s) are: 'OK'\n" + kBlankRow + "ok" + "\n\n");
}

// The paging counts screen rows at the terminal's size: a page of the first
// pass holds ScreenRows - 2 rows, a line that wraps takes all of its rows, and a
// line that no longer fits opens the next page.
TEST_F(Presentation, FirstPassPagingFollowsTheScreenSize) {
  const std::string wide(100, 'w');  // three rows at 40 columns, two at 80
  struct Case {
    const char* name;
    int rows, columns;
    std::vector<std::string> lines;
    std::string want;
  };
  const std::vector<Case> cases = {
      {"24 rows hold 22",
       24,
       80,
       {"1",  "2",  "3",  "4",  "5",  "6",  "7",  "8",  "9",  "10", "11", "12",
        "13", "14", "15", "16", "17", "18", "19", "20", "21", "22", "23"},
       kClear + "1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n12\n13\n14\n15\n16\n17\n18\n19\n20\n21\n22\n" +
           kPagePrompt + kClear + "23\n\n" + kPagePrompt + "\n\n" + "\n" + "\n\n"},
      {"a wrapped line takes its rows",
       8,
       40,
       {"a", "b", "c", wide, "d"},
       kClear + "a\nb\nc\n" + wide + "\n" + kPagePrompt + kClear + "d\n\n" + kPagePrompt + "\n\n" +
           "\n" + "\n\n"},
      {"a line that does not fit opens the next page",
       8,
       40,
       {"a", "b", "c", "d", wide},
       kClear + "a\nb\nc\nd\n" + kPagePrompt + kClear + wide + "\n\n" + kPagePrompt + "\n\n" +
           "\n" + "\n\n"},
      {"a line longer than a page gets a page of its own",
       4,
       40,
       {"a", wide, "b"},
       kClear + "a\n" + kPagePrompt + kClear + wide + "\n" + kPagePrompt + kClear + "b\n\n" +
           kPagePrompt + kClear + "\n" + "\n\n"},
      {"a tiny screen shows one line a page",
       2,
       5,
       {"abc", "de"},
       kClear + "abc\n" + kPagePrompt + kClear + "de\n" + kPagePrompt + kClear + "\n" +
           kPagePrompt + kClear + "\n" + "\n\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing_support::ScopedConsole scoped;
    scoped.Console.Rows = c.rows;
    scoped.Console.Columns = c.columns;
    newsfile::NewsItem i;
    i.Lines = c.lines;
    NewsItemList = {i};
    present::PresentNewsData(NewsItemList, Settings);
    EXPECT_EQ(scoped.Console.Output, c.want);
  }
}

// A window resized while a page prompt waits is followed from the next page on.
TEST_F(Presentation, FollowsAResizeBetweenPages) {
  Con.Rows = 25;
  Con.Columns = 80;
  NewsItemList = {Item("A", 40)};
  Con.AfterKeyRead = [&](int) { Con.Rows = 10; };
  Con.Type("   ");
  present::PresentNewsData(NewsItemList, Settings);
  EXPECT_EQ(Con.Output, kClear + Lines("A", 1, 23) + kPagePrompt + kClear + Lines("A", 24, 31) +
                            kPagePrompt + kClear + Lines("A", 32, 39) + kPagePrompt + kClear +
                            "A40\n\n" + kPagePrompt + "\n\n" + "\n" + "\n\n");
}

// Without a terminal the screen is 25 by 80, whatever the run's settings
// held at the start, and a line of 80 columns or less is one row, so nothing
// differs from a fixed screen.
TEST_F(Presentation, WithoutATerminalTheScreenIs25By80) {
  Settings.ScreenRows = 10;
  Settings.ScreenColumns = 40;
  NewsItemList = {Item("A", 23)};
  present::PresentNewsData(NewsItemList, Settings);
  EXPECT_EQ(Con.Output, kClear + Lines("A", 1, 23) + kPagePrompt + kClear + "\n" + "\n" + "\n\n");
}

// The second pass holds ScreenRows - 4 rows a page; the dialogue stays under
// the last text rows unless it would push them off the screen.
TEST_F(Presentation, SecondPassPagingFollowsTheScreenSize) {
  Con.Rows = 12;
  Con.Columns = 40;
  NewsItemList = {Item("A", 10, true)};
  Con.Type(" yes\r");
  const std::string dialogue40 = "\nThe correct response(s) are: 'YES,Y,SURE'\n\r" +
                                 std::string(39, ' ') + "\rDo you acknowledge this? yes";
  present::PresentNewsData(NewsItemList, Settings);
  EXPECT_EQ(Con.Output, kClear + "\n" + "\n" + kClear + Lines("A", 1, 8) + kAckPagePrompt + kClear +
                            Lines("A", 9, 10) + dialogue40 + "\n\n");

  // Seven lines and a dialogue of four rows (its responses wrap at 40
  // columns) would fill 12 rows and leave no room: the seventh line is shown,
  // then the dialogue gets a page of its own.
  Con.Output.clear();
  NewsItemList = {Item("A", 8, true)};
  Con.Type(" yes\r");
  present::PresentNewsData(NewsItemList, Settings);
  EXPECT_EQ(Con.Output, kClear + "\n" + "\n" + kClear + Lines("A", 1, 8) + kAckPagePrompt + kClear +
                            dialogue40 + "\n\n");
  Con.Output.clear();
  NewsItemList = {Item("A", 7, true)};
  Con.Type("yes\r");
  present::PresentNewsData(NewsItemList, Settings);
  EXPECT_EQ(Con.Output, kClear + "\n" + "\n" + kClear + Lines("A", 1, 7) + dialogue40 + "\n\n");
}

TEST_F(Presentation, ClearScreenInBothMachineModes) {
  present::ClearScreen(Settings);
  EXPECT_EQ(Con.Output, kClear);
  Con.Output.clear();
  Settings.MachineMode = 0;
  present::ClearScreen(Settings);
  EXPECT_EQ(Con.Output, kClear + std::string(50, '\n'));
}

}  // namespace
