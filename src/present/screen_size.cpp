// Following the terminal's size.
#include "present/screen_size.h"

#include <string>

#include "platform/break_screen.h"
#include "platform/console.h"
#include "settings/run_settings.h"

namespace present {

namespace {

constexpr int kDefaultRows = 25;
constexpr int kDefaultColumns = 80;
// Beyond any real terminal; keeps the counts in their 16-bit fields.
constexpr int kLargest = 9999;

int Clamp(int value) {
  return value < 1 ? 1 : value > kLargest ? kLargest : value;
}

}  // namespace

void RefreshScreenSize() {
  settings::RunSettings& s = settings::Settings;
  int rows = kDefaultRows;
  int columns = kDefaultColumns;
  if (!platform::TheConsole().ScreenSize(rows, columns)) {
    rows = kDefaultRows;
    columns = kDefaultColumns;
  }
  s.ScreenRows = static_cast<short>(Clamp(rows));
  s.ScreenColumns = static_cast<short>(Clamp(columns));
  // The blank line never reaches the last column, so that it cannot wrap.
  const std::size_t blanks = static_cast<std::size_t>(s.ScreenColumns - 1);
  if (s.BlankLine.size() == blanks && s.BlankLine.find_first_not_of(' ') == std::string::npos)
    return;
  s.BlankLine.assign(blanks, ' ');
  platform::SetBreakBlankLine(s.BlankLine);
}

}  // namespace present
