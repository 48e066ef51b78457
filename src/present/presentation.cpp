// The news presentation: the items without acknowledgement paged with an
// enforced wait, then each item that needs one on a fresh screen with its
// dialogue; and the screen clear that the help screens share.
#include "present/presentation.h"

#include <string>

#include "newsfile/news_item.h"
#include "platform/console.h"
#include "present/acknowledgement.h"
#include "present/line_input.h"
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
  console.Write("\nPress any key to continue! ");
  WaitForKey();
  long until = page_start + 2;
  if (console.Seconds() < until) console.SleepUntilSecond(until);
}

bool NeedsAcknowledgement(const newsfile::NewsItem& item) {
  return item.AckRequired == 1;
}

// The state of the first pass: rows on the current page, when it started, and
// whether text lines were printed since the last page prompt.
struct FirstPassPage {
  short Rows = 1;
  long Start = 0;
  bool LinesPrinted = false;
};

// Counts one printed row and ends the page when it is full.
void CountFirstPassRow(FirstPassPage& page, const settings::RunSettings& run) {
  ++page.Rows;
  if (page.Rows < run.ScreenRows - 1) return;
  page.LinesPrinted = false;
  PagePromptWithWait(page.Start);
  page.Start = platform::TheConsole().Seconds();
  ClearScreen(run);
  page.Rows = 1;
}

void FirstPass(const std::vector<newsfile::NewsItem>& items, const settings::RunSettings& run) {
  FirstPassPage page;
  page.Start = platform::TheConsole().Seconds();
  ClearScreen(run);
  for (const newsfile::NewsItem& item : items) {
    if (!NeedsAcknowledgement(item)) {
      for (const std::string& line : item.Lines) {
        platform::Print("%s\n", line.c_str());
        page.LinesPrinted = true;
        CountFirstPassRow(page, run);
      }
    }
    // Every item gets its separator row, also one whose lines wait for the
    // second pass.
    platform::TheConsole().Write("\n");
    CountFirstPassRow(page, run);
  }
  if (page.LinesPrinted) {
    PagePromptWithWait(page.Start);
    platform::TheConsole().Write("\n\n");
  }
}

// Shows one item that needs an acknowledgement on a fresh screen, in pages of
// ScreenRows - 4 text lines without an enforced wait.
bool ShowAcknowledgedItem(const newsfile::NewsItem& item, const settings::RunSettings& s) {
  // Counted from 2, a page ends after ScreenRows - 4 text lines, which leaves
  // room for three empty rows and the prompt row.
  short rows = 2;
  ClearScreen(s);
  for (const std::string& line : item.Lines) {
    platform::Print("%s\n", line.c_str());
    ++rows;
    if (rows > s.ScreenRows - 3) {
      platform::TheConsole().Write("\n\n\nPress any key to continue! ");
      WaitForKey();
      ClearScreen(s);
      rows = 2;
    }
  }
  const std::string& prompt = item.Prompt ? *item.Prompt : s.PromptLine;
  const std::string& responses = item.Response ? *item.Response : s.PromptResponse;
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
  FirstPass(items, run);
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
