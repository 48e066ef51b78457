// How much of the screen a text takes: its display width in the user's
// locale and the screen rows it fills when the terminal wraps it. Pure
// functions of the text, the column count and the locale's LC_CTYPE.
#pragma once

#include <string_view>

namespace present {

// The columns `text` takes on one long row: each character its wcwidth, a tab
// up to the next multiple of 8, a byte that is not valid in the locale one
// column, control characters and combining marks none.
int DisplayWidth(std::string_view text);

// The display width of the character at the start of `text`, as DisplayWidth
// counts it; a tab counts 1 here.
int CharacterWidth(std::string_view text);

// The screen rows that `line` fills at `columns` columns, at least 1: its
// display width divided by the columns and rounded up, except that a double
// width character that no longer fits on a row moves to the next one, as
// terminals wrap it.
int ScreenRowsOf(std::string_view line, int columns);

}  // namespace present
