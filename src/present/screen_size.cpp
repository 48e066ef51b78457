// Following the terminal's size.
#include "present/screen_size.h"

#include "platform/break_shared.h"
#include "platform/console.h"

namespace present {

namespace {

constexpr int kDefaultRows = 25;
constexpr int kDefaultColumns = 80;
// Beyond any real terminal; keeps the counts in the settings' 16-bit fields.
constexpr int kLargest = 9999;

int Clamp(int value) {
  return value < 1 ? 1 : value > kLargest ? kLargest : value;
}

}  // namespace

void RefreshScreenSize(ScreenSize& screen) {
  int rows = kDefaultRows;
  int columns = kDefaultColumns;
  if (!platform::TheConsole().ScreenSize(rows, columns)) {
    rows = kDefaultRows;
    columns = kDefaultColumns;
  }
  screen.Rows = Clamp(rows);
  screen.Columns = Clamp(columns);
  const std::size_t blanks = static_cast<std::size_t>(screen.Columns - 1);
  if (screen.BlankLine.size() == blanks) return;
  screen.BlankLine.assign(blanks, ' ');
  platform::SetBreakBlankLine(screen.BlankLine);
}

}  // namespace present
