// The terminal model of the console tests.
#include "e2e/screen_model.h"

#include <locale.h>

#include <cwchar>

namespace console_test {

namespace {

// The width of one UTF-8 character in a UTF-8 locale, whatever the test's own.
int Utf8Width(const std::string& character) {
  // Created on the first call and kept for later ones. uselocale switches only the calling thread,
  // and the previous locale is put back before the return.
  static locale_t utf8 = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
  locale_t previous = ::uselocale(utf8);
  std::mbstate_t state{};
  wchar_t wc = 0;
  std::size_t n = std::mbrtowc(&wc, character.data(), character.size(), &state);
  // mbrtowc returns the number of bytes it used. Its error values for invalid or incomplete input
  // never equal the size, so such bytes count as one column.
  int width = n == character.size() ? ::wcwidth(wc) : 1;
  ::uselocale(previous);
  return width < 0 ? 0 : width;
}

// The length follows from the lead byte alone. Bytes that cannot begin a valid character, such as
// 0x80 or 0xc0, give 1, so Feed still moves forward on broken input.
std::size_t Utf8Length(unsigned char lead) {
  if (lead >= 0xc2 && lead <= 0xdf) return 2;
  if (lead >= 0xe0 && lead <= 0xef) return 3;
  if (lead >= 0xf0 && lead <= 0xf4) return 4;
  return 1;
}

std::string TrimRight(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

}  // namespace

ScreenModel::ScreenModel(int rows, int columns) {
  Resize(rows, columns);
}

void ScreenModel::Resize(int rows, int columns) {
  Height = rows;
  Width = columns;
  // Erase builds the grid from Height and Width, so both must be set first. It leaves the cursor
  // where it was, hence the reset that follows.
  Erase();
  CursorRow = CursorColumn = 0;
}

void ScreenModel::Erase() {
  Grid.assign(static_cast<std::size_t>(Height), std::vector<Cell>(static_cast<std::size_t>(Width)));
  Continued.assign(static_cast<std::size_t>(Height), false);
  PendingWrap = false;
  ScrolledSinceErase = 0;
}

// Moves down without touching the column. On the last row the top row is dropped and a blank one
// added, in Grid and Continued alike, so their indexes stay in step and the cursor row stays
// valid.
void ScreenModel::LineFeed() {
  PendingWrap = false;
  if (CursorRow + 1 < Height) {
    ++CursorRow;
    return;
  }
  Grid.erase(Grid.begin());
  Grid.emplace_back(static_cast<std::size_t>(Width));
  Continued.erase(Continued.begin());
  Continued.push_back(false);
  ++ScrolledSinceErase;
}

void ScreenModel::Put(const std::string& character, int width) {
  if (width == 0) {
    // A combining mark joins the character before it.
    if (CursorColumn > 0) Grid[CursorRow][CursorColumn - 1].Text += character;
    return;
  }
  // With 80 columns, a wide character at column 79 needs 79 + 2 = 81 and moves to the next row.
  if (PendingWrap || CursorColumn + width > Width) {
    // A wide character that no longer fits leaves the rest of the row empty.
    if (!PendingWrap) {
      for (int c = CursorColumn; c < Width; ++c) Grid[CursorRow][c].Text.clear();
    }
    CursorColumn = 0;
    LineFeed();
    // Set after LineFeed, when CursorRow already names the new row, even if the screen scrolled.
    Continued[CursorRow] = true;
  }
  Grid[CursorRow][CursorColumn].Text = character;
  if (width == 2 && CursorColumn + 1 < Width) Grid[CursorRow][CursorColumn + 1].Text.clear();
  CursorColumn += width;
  // Filling the last column only notes the wrap; the next printed character carries it out. CR LF
  // after a full row therefore leaves no empty row between.
  if (CursorColumn >= Width) {
    CursorColumn = Width - 1;
    PendingWrap = true;
  }
}

void ScreenModel::Control(unsigned char c) {
  switch (c) {
    case '\r':
      CursorColumn = 0;
      PendingWrap = false;
      break;
    case '\n':
      LineFeed();
      break;
    case '\b':
      if (PendingWrap) {
        PendingWrap = false;
      } else if (CursorColumn > 0) {
        --CursorColumn;
      }
      break;
    case '\t': {
      // Stops lie at every eighth column: 3 goes to 8, and 8 goes to 16. Past the last stop the
      // cursor halts at the right margin.
      int stop = (CursorColumn / 8 + 1) * 8;
      CursorColumn = stop < Width ? stop : Width - 1;
      break;
    }
    default:
      break;  // BEL and the rest change nothing on the screen
  }
}

std::size_t ScreenModel::Sequence(std::string_view b) {
  if (b.size() < 2) return 0;
  if (b[1] != '[') return 2;
  std::size_t i = 2;
  while (i < b.size() && b[i] >= 0x20 && b[i] <= 0x3f) ++i;
  if (i == b.size()) return 0;
  std::string_view params = b.substr(2, i - 2);
  char final = b[i];
  // Other complete sequences are consumed without effect, so their bytes never reach the grid as
  // text.
  if (final == 'J' && params == "2") {
    Erase();
  } else if (final == 'H') {
    CursorRow = CursorColumn = 0;
    PendingWrap = false;
  }
  return i + 1;
}

void ScreenModel::Feed(std::string_view bytes) {
  std::string data = Partial + std::string(bytes);
  Partial.clear();
  std::size_t i = 0;
  while (i < data.size()) {
    unsigned char c = static_cast<unsigned char>(data[i]);
    if (c == 0x1b) {
      std::size_t n = Sequence(std::string_view(data).substr(i));
      if (n == 0) {
        Partial = data.substr(i);
        return;
      }
      i += n;
    } else if (c < 0x20 || c == 0x7f) {
      Control(c);
      ++i;
    } else {
      std::size_t n = Utf8Length(c);
      if (i + n > data.size()) {
        Partial = data.substr(i);
        return;
      }
      std::string character = data.substr(i, n);
      Put(character, c < 0x80 ? 1 : Utf8Width(character));
      i += n;
    }
  }
}

std::vector<std::string> ScreenModel::Rows() const {
  std::vector<std::string> rows;
  for (const auto& row : Grid) {
    std::string text;
    for (const Cell& cell : row) text += cell.Text;
    rows.push_back(TrimRight(text));
  }
  return rows;
}

std::vector<std::string> ScreenModel::Lines() const {
  std::vector<std::string> lines;
  for (std::size_t r = 0; r < Grid.size(); ++r) {
    std::string text;
    for (const Cell& cell : Grid[r]) text += cell.Text;
    // A continued row at the top, whose beginning has scrolled off, starts a line of its own.
    if (Continued[r] && !lines.empty()) {
      lines.back() += text;
    } else {
      lines.push_back(text);
    }
  }
  // Trimmed only after joining, so blanks at a wrap point inside a line survive.
  for (std::string& line : lines) line = TrimRight(line);
  return lines;
}

}  // namespace console_test
