// The screen's size as the presentation and the help pages use it: read from
// the terminal before every page and every prompt, so that a window resized
// during the news is followed from the next page on.
#pragma once

#include <string>

namespace present {

struct ScreenSize {
  int Rows = 25;
  int Columns = 80;
  // Columns - 1 blanks: printed between two carriage returns it erases the
  // current row without ever wrapping.
  std::string BlankLine = std::string(79, ' ');
};

// Reads the terminal's size into `screen` (25 by 80 when standard output is
// no terminal or it reports none) and makes its BlankLine fit; a blank line
// that changed is handed to the break guard as well.
void RefreshScreenSize(ScreenSize& screen);

}  // namespace present
