// The screen pager of the help and the manual: a page is captured as text,
// measured line by line in screen rows, and written with breaks where needed.
#include "help/screen_pages.h"

#include <cstdlib>

#include "help/manual.h"
#include "present/presentation.h"
#include "present/screen_size.h"
#include "present/text_width.h"

namespace help {

std::vector<std::size_t> ExtraBreaks(const std::vector<int>& lineRows, int used, int screenRows,
                                     bool last) {
  std::vector<std::size_t> breaks;
  int withBreak = screenRows - kBreakRows;  // a piece that a break follows
  int atEnd = last ? screenRows - 1 : withBreak;
  int rest = 0;
  for (int rows : lineRows) rest += rows;
  for (std::size_t i = 0; i < lineRows.size(); ++i) {
    // What is left fits with what follows the page: no more breaks.
    if (used + rest <= atEnd) break;
    if (used > 0 && used + lineRows[i] > withBreak) {
      breaks.push_back(i);
      used = 0;
      if (rest <= atEnd) break;
    }
    used += lineRows[i];
    rest -= lineRows[i];
  }
  return breaks;
}

std::string Captured(const std::function<void(std::FILE*)>& write) {
  char* data = nullptr;
  std::size_t size = 0;
  std::FILE* memory = ::open_memstream(&data, &size);
  if (memory == nullptr) return std::string();
  write(memory);
  std::fclose(memory);
  std::string text(data, size);
  std::free(data);
  return text;
}

void WriteScreenPage(std::string_view text, int used, bool last, const settings::RunSettings& run) {
  present::ScreenSize screen;
  present::RefreshScreenSize(screen);
  std::vector<std::string_view> lines;
  std::vector<int> rows;
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    std::size_t length = end == std::string_view::npos ? text.size() : end + 1;
    std::string_view line = text.substr(0, length);
    lines.push_back(line);
    std::string_view shown = line.back() == '\n' ? line.substr(0, line.size() - 1) : line;
    // A last line without a line end leaves the cursor on its own row.
    rows.push_back(present::ScreenRowsOf(shown, screen.Columns));
    text.remove_prefix(length);
  }
  std::vector<std::size_t> breaks = ExtraBreaks(rows, used, screen.Rows, last);
  std::size_t next = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (next < breaks.size() && breaks[next] == i) {
      PressAnyKey(stdout);
      present::ClearScreen(run);
      ++next;
    }
    std::fwrite(lines[i].data(), 1, lines[i].size(), stdout);
  }
}

}  // namespace help
