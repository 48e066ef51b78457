// Display widths with mbrtowc and wcwidth, one character at a time.
#include "present/text_width.h"

#include <cwchar>

namespace present {

namespace {

constexpr int kTabStop = 8;

// One step through the text: the bytes of the next character and its width
// (-1 for a tab, whose width depends on the column).
struct Step {
  std::size_t Length;
  int Width;
};

Step NextCharacter(std::string_view text, std::mbstate_t& state) {
  if (text[0] == '\t') return Step{1, -1};
  wchar_t wc = 0;
  std::size_t n = std::mbrtowc(&wc, text.data(), text.size(), &state);
  if (n == static_cast<std::size_t>(-1) || n == static_cast<std::size_t>(-2)) {
    // Not valid in the locale (or cut short): the terminal shows one
    // replacement character for the byte.
    state = std::mbstate_t{};
    return Step{1, 1};
  }
  if (n == 0) return Step{1, 0};  // a NUL byte
  int width = ::wcwidth(wc);
  return Step{n, width < 0 ? 0 : width};
}

}  // namespace

int DisplayWidth(std::string_view text) {
  std::mbstate_t state{};
  int width = 0;
  while (!text.empty()) {
    Step step = NextCharacter(text, state);
    width = step.Width < 0 ? (width / kTabStop + 1) * kTabStop : width + step.Width;
    text.remove_prefix(step.Length);
  }
  return width;
}

int CharacterWidth(std::string_view text) {
  if (text.empty()) return 0;
  std::mbstate_t state{};
  Step step = NextCharacter(text, state);
  return step.Width < 0 ? 1 : step.Width;
}

int ScreenRowsOf(std::string_view line, int columns) {
  if (columns < 1) columns = 1;
  std::mbstate_t state{};
  int rows = 1;
  int column = 0;  // characters on the current row; columns means the row is full
  auto place = [&](int width) {
    if (column + width > columns && column > 0) {
      ++rows;
      column = 0;
    }
    column += width;
  };
  while (!line.empty()) {
    Step step = NextCharacter(line, state);
    if (step.Width < 0) {
      // A tab fills blanks up to the next stop.
      for (int n = kTabStop - column % kTabStop; n > 0; --n) place(1);
    } else if (step.Width > 0) {
      place(step.Width);
    }
    line.remove_prefix(step.Length);
  }
  return rows;
}

}  // namespace present
