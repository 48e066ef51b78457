// The checks of a news data file that look at its bytes rather than at its
// directives: lines too wide for the screen, mixed line ends, bytes that are
// not UTF-8 and control characters.
#pragma once

#include <string>
#include <string_view>

#include "admin/diagnostics.h"

namespace admin {

// The screen width that news pages are written for.
inline constexpr int kScreenColumns = 80;

// Checks the whole contents of one file and adds a warning for each problem.
// Lines are counted as an editor counts them (line feeds); the data ends at a
// Ctrl-Z, as it does for the reader.
void CheckFileBytes(std::string_view contents, int fileIndex, const std::string& file,
                    DiagnosticList& out);

}  // namespace admin
