// avistor-admin check: the problems of news data files and a summary of their items.
#pragma once

#include "admin/command_line.h"

namespace admin {

// Prints the problems (and, unless --quiet, the summary) on standard output
// and returns the exit status: 0 without errors, 1 with errors (or, with
// --strict, with warnings).
int RunCheck(const AdminOptions& options);

}  // namespace admin
