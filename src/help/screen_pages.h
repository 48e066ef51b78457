// Help and manual pages on a screen of any size: where a page does not fit
// the terminal, an extra "press any key" break comes where the screen is full,
// so that the top of the page is never lost. Files get the pages unchanged.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "settings/run_settings.h"

namespace help {

// The rows a "press any key" break takes under a page: an empty row, the
// prompt's row and the row the cursor is left on.
inline constexpr int kBreakRows = 3;

// The lines of one page, given the screen rows each takes, before which an
// extra break goes on a screen of `screenRows` rows that already shows `used`
// rows. A page that a break follows must leave room for it; the last page only
// for the row the cursor ends on. Every line goes on a page, however small the
// screen: a piece of a page holds at least one line.
std::vector<std::size_t> ExtraBreaks(const std::vector<int>& lineRows, int used, int screenRows,
                                     bool last);

// What `write` writes, as text.
std::string Captured(const std::function<void(std::FILE*)>& write);

// Writes one page to standard output at the terminal's current size, with the
// extra breaks it needs (each one "\nPress any key!\n", a key and a screen
// clear). `used` rows are on the screen before it; `last` says that no break
// follows the page.
void WriteScreenPage(std::string_view text, int used, bool last, const settings::RunSettings& run);

}  // namespace help
