// The screen's size as the presentation and the help pages use it:
// ScreenRows, ScreenColumns and BlankLine follow the terminal.
#pragma once

namespace present {

// Reads the terminal's size into ScreenRows and ScreenColumns (25 and 80 when
// standard output is no terminal or it reports none) and makes BlankLine
// ScreenColumns - 1 blanks, for the dialogue and the break guard. Called before
// every page and every prompt, so that a resized window is followed.
void RefreshScreenSize();

}  // namespace present
