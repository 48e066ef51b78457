// The news on terminals of different sizes, read off a model of the screen at
// every prompt: every text line of a long item with wide lines and UTF-8 text
// appears whole on some page, and nothing scrolls off the top before its
// page's prompt.
#include <gtest/gtest.h>
#include <sys/ioctl.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "e2e/console_run.h"
#include "e2e/screen_model.h"

namespace {

using namespace console_test;
using testing_support::Expect;
using testing_support::Millis;
using testing_support::Running;
using testing_support::ScreenText;
using testing_support::Send;

// A line of `words` words of mixed text: ASCII, two-byte letters and wide
// characters.
std::string MixedLine(int number, int words) {
  static const char* const kWords[] = {"news",
                                       "J\xc3\xa4rvi",
                                       "\xc3\x96land",
                                       "\xe6\x97\xa5\xe6\x9c\xac",
                                       "caf\xc3\xa9",
                                       "meeting",
                                       "\xe4\xbc\x9a\xe8\xad\xb0",
                                       "stra\xc3\x9f"
                                       "e"};
  std::string line = "L" + std::to_string(number);
  for (int i = 0; i < words; ++i) line += std::string(" ") + kWords[(number + i) % 8];
  return line;
}

// Short lines, lines wider than 40, 80 and 132 columns, and lines of wide
// characters only.
std::vector<std::string> LongItemLines(int first, int count) {
  std::vector<std::string> lines;
  for (int n = first; n < first + count; ++n) {
    int words = n % 5 == 0 ? 30 : n % 7 == 0 ? 16 : n % 3 == 0 ? 9 : 2;
    std::string line = MixedLine(n, words);
    // A line of wide characters only, for the rows that wrap a column early.
    if (n % 11 == 0) {
      line = "W" + std::to_string(n) + " ";
      for (int i = 0; i < (n % 2 ? 60 : 25); ++i) line += "\xe5\x85\xa8";  // 全
    }
    lines.push_back(line);
  }
  return lines;
}

std::string Item(const std::vector<std::string>& lines, bool ack) {
  std::string text = ack ? "#START\n#ACK\n" : "#START\n";
  for (const std::string& line : lines) text += line + "\n";
  return text + "#END\n";
}

// Runs the news at `rows` by `columns`, answering every prompt, and returns the
// lines seen on the screen at the prompts. Fails the test when anything
// scrolled off the top of a page before its prompt.
std::vector<std::string> SeenAtPrompts(ConsoleRun& run, ScreenModel& screen) {
  std::vector<std::string> seen;
  size_t fed = 0;
  for (int prompts = 0; prompts < 200; ++prompts) {
    // Whichever prompt comes first: a page's or the dialogue's.
    bool page = false;
    bool dialogue = false;
    for (int waited = 0; waited < 500 && !page && !dialogue; ++waited) {
      testing_support::Pump(run.S, Millis(20));
      page = run.S.Output.find("Press any key to continue! ", fed) != std::string::npos;
      dialogue = run.S.Output.find("Do you acknowledge this? ", fed) != std::string::npos;
    }
    screen.Feed(std::string_view(run.S.Output).substr(fed));
    fed = run.S.Output.size();
    if (!page && !dialogue) {
      ADD_FAILURE() << "no prompt came\n" << ScreenText(run.S);
      break;
    }
    EXPECT_EQ(screen.ScrolledSinceErase, 0)
        << "text scrolled off before prompt " << prompts << ":\n"
        << testing::PrintToString(screen.Rows());
    std::vector<std::string> lines = screen.Lines();
    seen.insert(seen.end(), lines.begin(), lines.end());
    if (dialogue) {
      Send(run.S, "yes\r");
      break;
    }
    Send(run.S, " ");
  }
  return seen;
}

struct Size {
  unsigned short Rows;
  unsigned short Columns;
};

class ConsoleScreen : public ::testing::TestWithParam<Size> {};

TEST_P(ConsoleScreen, EveryLineIsSeenWholeBeforeItsPrompt) {
  const Size size = GetParam();
  const std::vector<std::string> plain = LongItemLines(1, 16);
  const std::vector<std::string> acknowledged = LongItemLines(100, 64);
  ConsoleRun run;
  run.Rows = size.Rows;
  run.Columns = size.Columns;
  run.Env = {{"LC_ALL", "C.UTF-8"}};
  ASSERT_TRUE(run.Start(Item(plain, false) + Item(acknowledged, true)));
  ScreenModel screen(size.Rows, size.Columns);
  // The first pass ends with a page prompt after its last page; the second
  // pass has its own prompts and the dialogue.
  std::vector<std::string> seen = SeenAtPrompts(run, screen);
  ASSERT_TRUE(run.EndsWith(0)) << ScreenText(run.S);
  std::set<std::string> shown(seen.begin(), seen.end());
  for (const auto* lines : {&plain, &acknowledged}) {
    for (const std::string& line : *lines) {
      EXPECT_TRUE(shown.count(line)) << "never seen whole: " << line;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Sizes, ConsoleScreen,
                         ::testing::Values(Size{24, 80}, Size{25, 80}, Size{12, 40}, Size{50, 132}),
                         [](const ::testing::TestParamInfo<Size>& info) {
                           return std::to_string(info.param.Columns) + "x" +
                                  std::to_string(info.param.Rows);
                         });

// A window made smaller while a page prompt waits: the next page fits the new
// size.
TEST(ConsoleResize, APageAfterAResizeFitsTheNewSize) {
  std::vector<std::string> lines;
  for (int i = 1; i <= 40; ++i) lines.push_back("Resize line " + std::to_string(i));
  ConsoleRun run;
  ASSERT_TRUE(run.Start(Item(lines, false)));
  ASSERT_TRUE(Expect(run.S, "Press any key to continue! ")) << ScreenText(run.S);
  ASSERT_NE(run.S.Output.find("Resize line 23\r\n"), std::string::npos) << ScreenText(run.S);
  struct winsize size {};
  size.ws_row = 10;
  size.ws_col = 60;
  ASSERT_EQ(::ioctl(run.S.Master, TIOCSWINSZ, &size), 0);
  size_t from = run.S.Output.size();
  Send(run.S, " ");
  ASSERT_TRUE(Expect(run.S, "Press any key to continue! ")) << ScreenText(run.S);
  ScreenModel screen(10, 60);
  screen.Feed(std::string_view(run.S.Output).substr(from));
  EXPECT_EQ(screen.ScrolledSinceErase, 0) << testing::PrintToString(screen.Rows());
  std::vector<std::string> rows = screen.Rows();
  EXPECT_EQ(rows.front(), "Resize line 24");
  EXPECT_EQ(rows[7], "Resize line 31");
  EXPECT_EQ(rows.back(), "Press any key to continue!");
  Send(run.S, "   ");
  ASSERT_TRUE(run.EndsWith(0)) << ScreenText(run.S);
}

}  // namespace
