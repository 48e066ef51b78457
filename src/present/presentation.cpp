// The news presentation: the items without acknowledgement paged with an
// enforced wait, then each item that needs one on a fresh screen with its
// dialogue; and the screen clear that the help screens share.
#include "present/presentation.h"

#include <string>

#include "newsfile/item_list.h"
#include "platform/console.h"
#include "present/acknowledgement.h"
#include "present/line_input.h"
#include "present/response_case.h"
#include "present/screen_size.h"
#include "present/text_width.h"
#include "settings/run_settings.h"

namespace present {

namespace {

// Keys typed ahead must not answer a page prompt or a dialogue meant for later.
void DiscardTypeAhead() {
  platform::Console& console = platform::TheConsole();
  while (console.KeyAvailable()) console.ReadKey();
}

// The page prompt of the first pass: the key, then the run goes on only once
// the seconds clock has moved two seconds past the page's start. One sleep to
// that second: the console never sleeps longer than two seconds, so a clock
// that jumps backwards cannot stretch the wait.
void PagePromptWithWait(long page_start) {
  platform::Console& console = platform::TheConsole();
  RefreshScreenSize();
  console.Write("\nPress any key to continue! ");
  WaitForKey();
  long until = page_start + 2;
  if (console.Seconds() < until) console.SleepUntilSecond(until);
}

bool NeedsAcknowledgement(const newsfile::NewsItem& item) {
  return item.AckRequired == 1;
}

int RowsOf(const std::string& line) {
  return ScreenRowsOf(line, settings::Settings.ScreenColumns);
}

// Screen rows a page can give its text when `reserved` rows are kept for what
// follows the text; at least one, so that even a tiny screen shows every line.
int PageCapacity(int reserved) {
  int rows = settings::Settings.ScreenRows - reserved;
  return rows < 1 ? 1 : rows;
}

// A page of the first pass holds ScreenRows - 2 rows of text lines and
// separators, then an empty row and the prompt row.
constexpr int kFirstPassReserved = 2;

// The state of the first pass: rows used on the current page, when it started,
// and whether text lines were printed since the last page prompt.
struct FirstPassPage {
  int Used = 0;
  long Start = 0;
  bool LinesPrinted = false;
};

void StartFirstPassPage(FirstPassPage& page) {
  RefreshScreenSize();
  page.Start = platform::TheConsole().Seconds();
  ClearScreen();
  page.Used = 0;
}

void EndFirstPassPage(FirstPassPage& page) {
  page.LinesPrinted = false;
  PagePromptWithWait(page.Start);
  StartFirstPassPage(page);
}

// Prints `text` that takes `rows` screen rows. A line that does not fit under
// what the page holds goes to the next page (a line longer than a whole page
// gets one of its own), and a full page ends at once.
void PrintFirstPassRows(FirstPassPage& page, const std::string& text, int rows, bool line) {
  if (page.Used > 0 && page.Used + rows > PageCapacity(kFirstPassReserved)) EndFirstPassPage(page);
  platform::TheConsole().Write(text);
  page.Used += rows;
  if (line) page.LinesPrinted = true;
  if (page.Used >= PageCapacity(kFirstPassReserved)) EndFirstPassPage(page);
}

void FirstPass() {
  FirstPassPage page;
  StartFirstPassPage(page);
  for (const newsfile::NewsItem& item : newsfile::NewsItemList) {
    if (!NeedsAcknowledgement(item)) {
      for (const std::string& line : item.Lines)
        PrintFirstPassRows(page, line + "\n", RowsOf(line), true);
    }
    // Every item gets its separator row, also one whose lines wait for the
    // second pass.
    PrintFirstPassRows(page, "\n", 1, false);
  }
  if (page.LinesPrinted) {
    PagePromptWithWait(page.Start);
    platform::TheConsole().Write("\n\n");
  }
}

// A page of the second pass holds ScreenRows - 4 rows of text, then three
// empty rows and the prompt row.
constexpr int kSecondPassReserved = 4;

// Ends a page of an item that needs an acknowledgement; no enforced wait here.
void ContinueOnNextPage(int& used) {
  platform::TheConsole().Write("\n\n\nPress any key to continue! ");
  RefreshScreenSize();
  WaitForKey();
  ClearScreen();
  used = 0;
}

// The rows the dialogue needs under the text: an empty row, the accepted
// responses and the prompt row.
int DialogueRows(const std::string& prompt, const std::string& responses) {
  int columns = settings::Settings.ScreenColumns;
  std::string shown = "The correct response(s) are: '" + UpperResponseText(responses) + "'";
  return 1 + ScreenRowsOf(shown, columns) + ScreenRowsOf(prompt, columns);
}

// Shows one item that needs an acknowledgement on a fresh screen, in pages
// without an enforced wait, then its dialogue.
void ShowAcknowledgedItem(const newsfile::NewsItem& item) {
  const settings::RunSettings& s = settings::Settings;
  RefreshScreenSize();
  ClearScreen();
  int used = 0;
  for (const std::string& line : item.Lines) {
    int rows = RowsOf(line);
    if (used > 0 && used + rows > PageCapacity(kSecondPassReserved)) ContinueOnNextPage(used);
    platform::Print("%s\n", line.c_str());
    used += rows;
    if (used >= PageCapacity(kSecondPassReserved)) ContinueOnNextPage(used);
  }
  const std::string& prompt = item.Prompt ? *item.Prompt : s.PromptLine;
  const std::string& responses = item.Response ? *item.Response : s.PromptResponse;
  // The last text rows stay on the screen with the dialogue, or go to a page
  // of their own when the dialogue would push them off the top.
  RefreshScreenSize();
  if (used > 0 && used + DialogueRows(prompt, responses) > s.ScreenRows) ContinueOnNextPage(used);
  platform::TheConsole().Write("\n");
  GetAcknowledgement(prompt, responses);
}

void SecondPass() {
  for (const newsfile::NewsItem& item : newsfile::NewsItemList) {
    platform::TheConsole().Write("\n");
    if (NeedsAcknowledgement(item)) ShowAcknowledgedItem(item);
  }
}

}  // namespace

void PresentNewsData() {
  if (newsfile::NewsItemList.empty()) return;
  DiscardTypeAhead();
  FirstPass();
  DiscardTypeAhead();
  SecondPass();
  platform::TheConsole().Write("\n\n");
}

void ClearScreen() {
  platform::Console& console = platform::TheConsole();
  // A Linux terminal's erase leaves the cursor where it was; the home sequence
  // puts it top left.
  console.Write("\x1b[2J\x1b[H");
  if (settings::Settings.MachineMode == 0) {
    for (int i = 0; i < 50; ++i) console.Write("\n");
  }
}

}  // namespace present
