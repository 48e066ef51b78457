// The news presentation: the items without acknowledgement paged with an
// enforced wait, then each item that needs one on a fresh screen with its
// dialogue; and the screen clear that the help screens share. Pages are
// counted in screen rows at the terminal's size, read again before every page
// and prompt, so that no text scrolls off before its page's prompt.
#include "present/presentation.h"

#include <string>

#include "base/text.h"
#include "newsfile/news_item.h"
#include "platform/console.h"
#include "present/acknowledgement.h"
#include "present/line_input.h"
#include "present/screen_size.h"
#include "present/text_width.h"
#include "settings/run_settings.h"

namespace present {

namespace {

constexpr const char* kPagePrompt = "Press any key to continue! ";

// Keys typed ahead must not answer a page prompt or a dialogue meant for later.
void DiscardTypeAhead() {
  platform::Console& console = platform::TheConsole();
  while (console.KeyAvailable()) console.ReadKey();
}

bool NeedsAcknowledgement(const newsfile::NewsItem& item) {
  return item.AckRequired == 1;
}

// Screen rows a page can give its text when `reserved` rows are kept for what
// follows the text; at least one, so that even a tiny screen shows every line.
int PageCapacity(const ScreenSize& screen, int reserved) {
  int rows = screen.Rows - reserved;
  return rows < 1 ? 1 : rows;
}

// A page of the first pass holds ScreenRows - 2 rows of text lines and
// separators, then an empty row and the prompt row.
constexpr int kFirstPassReserved = 2;

// The state of the first pass: the screen, the rows used on the current page,
// when it started, and whether text lines were printed since the last page
// prompt.
struct FirstPass {
  const settings::RunSettings& Run;
  ScreenSize Screen;
  int Used = 0;
  long Start = 0;
  bool LinesPrinted = false;
};

// The page prompt of the first pass: the key, then the run goes on only once
// the seconds clock has moved two seconds past the page's start. One sleep to
// that second: the console never sleeps longer than two seconds, so a clock
// that jumps backwards cannot stretch the wait.
void PagePromptWithWait(FirstPass& pass) {
  platform::Console& console = platform::TheConsole();
  RefreshScreenSize(pass.Screen);
  console.Write("\n");
  WaitAtPrompt(kPagePrompt);
  long until = pass.Start + 2;
  if (console.Seconds() < until) console.SleepUntilSecond(until);
}

void StartPage(FirstPass& pass) {
  RefreshScreenSize(pass.Screen);
  pass.Start = platform::TheConsole().Seconds();
  ClearScreen(pass.Run);
  pass.Used = 0;
}

void EndPage(FirstPass& pass) {
  pass.LinesPrinted = false;
  PagePromptWithWait(pass);
  StartPage(pass);
}

// Prints `text` that takes `rows` screen rows. Text that does not fit under
// what the page holds goes to the next page (a line longer than a whole page
// gets one of its own), and a full page ends at once.
void PrintRows(FirstPass& pass, const std::string& text, int rows, bool line) {
  if (pass.Used > 0 && pass.Used + rows > PageCapacity(pass.Screen, kFirstPassReserved)) {
    EndPage(pass);
  }
  platform::TheConsole().Write(text);
  pass.Used += rows;
  if (line) pass.LinesPrinted = true;
  if (pass.Used >= PageCapacity(pass.Screen, kFirstPassReserved)) EndPage(pass);
}

void ShowFirstPass(const std::vector<newsfile::NewsItem>& items, const settings::RunSettings& run) {
  FirstPass pass{run, ScreenSize{}};
  StartPage(pass);
  for (const newsfile::NewsItem& item : items) {
    if (!NeedsAcknowledgement(item)) {
      for (const std::string& line : item.Lines) {
        PrintRows(pass, line + "\n", ScreenRowsOf(line, pass.Screen.Columns), true);
      }
    }
    // Every item gets its separator row, also one whose lines wait for the
    // second pass.
    PrintRows(pass, "\n", 1, false);
  }
  if (pass.LinesPrinted) {
    PagePromptWithWait(pass);
    platform::TheConsole().Write("\n\n");
  }
}

// A page of the second pass holds ScreenRows - 4 rows of text, then three
// empty rows and the prompt row.
constexpr int kSecondPassReserved = 4;

// Ends a page of an item that needs an acknowledgement; no enforced wait here.
void ContinueOnNextPage(ScreenSize& screen, int& used, const settings::RunSettings& run) {
  platform::TheConsole().Write("\n\n\n");
  RefreshScreenSize(screen);
  WaitAtPrompt(kPagePrompt);
  RefreshScreenSize(screen);
  ClearScreen(run);
  used = 0;
}

// The rows the dialogue takes under the text: an empty row, the accepted
// responses and the prompt row.
int DialogueRows(const ScreenSize& screen, const std::string& prompt,
                 const std::string& responses) {
  std::string shown = "The correct response(s) are: '" + base::UpperInLocale(responses) + "'";
  return 1 + ScreenRowsOf(shown, screen.Columns) + ScreenRowsOf(prompt, screen.Columns);
}

// Shows one item that needs an acknowledgement on a fresh screen, in pages
// without an enforced wait, then its dialogue.
bool ShowAcknowledgedItem(const newsfile::NewsItem& item, const settings::RunSettings& s) {
  ScreenSize screen;
  RefreshScreenSize(screen);
  ClearScreen(s);
  int used = 0;
  for (const std::string& line : item.Lines) {
    int rows = ScreenRowsOf(line, screen.Columns);
    if (used > 0 && used + rows > PageCapacity(screen, kSecondPassReserved)) {
      ContinueOnNextPage(screen, used, s);
    }
    platform::Print("%s\n", line.c_str());
    used += rows;
    if (used >= PageCapacity(screen, kSecondPassReserved)) ContinueOnNextPage(screen, used, s);
  }
  const std::string& prompt = item.Prompt ? *item.Prompt : s.PromptLine;
  const std::string& responses = item.Response ? *item.Response : s.PromptResponse;
  // The last text rows stay on the screen with the dialogue, or the dialogue
  // gets a page of its own when it would push them off the top.
  RefreshScreenSize(screen);
  if (used > 0 && used + DialogueRows(screen, prompt, responses) > screen.Rows) {
    ContinueOnNextPage(screen, used, s);
  }
  platform::TheConsole().Write("\n");
  return GetAcknowledgement(prompt, responses, s);
}

bool SecondPass(const std::vector<newsfile::NewsItem>& items, const settings::RunSettings& run) {
  for (const newsfile::NewsItem& item : items) {
    if (item.Title) continue;  // the title belongs to the first page alone
    platform::TheConsole().Write("\n");
    if (NeedsAcknowledgement(item) && !ShowAcknowledgedItem(item, run)) return false;
  }
  return true;
}

}  // namespace

bool PresentNewsData(const std::vector<newsfile::NewsItem>& items,
                     const settings::RunSettings& run) {
  if (items.empty()) return true;
  DiscardTypeAhead();
  ShowFirstPass(items, run);
  DiscardTypeAhead();
  if (!SecondPass(items, run)) return false;
  platform::TheConsole().Write("\n\n");
  return true;
}

void ClearScreen(const settings::RunSettings& run) {
  platform::Console& console = platform::TheConsole();
  console.ClearDisplay();
  if (run.MachineMode == 0) {
    for (int i = 0; i < 50; ++i) console.Write("\n");
  }
}

}  // namespace present
