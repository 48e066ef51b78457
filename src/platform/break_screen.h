// What the break guard writes over the current screen row, kept where its
// signal handler can read it. The main flow changes it only with the break
// signals held back, so that the handler never sees half of a change.
#pragma once

#include <string_view>

namespace platform {

// The blanks that erase a screen row (one less than the screen's columns);
// empty until the run has built them.
void SetBreakBlankLine(std::string_view blanks);

// For the handler: the blank line as a NUL-terminated text.
const char* BreakBlankLine();

}  // namespace platform
