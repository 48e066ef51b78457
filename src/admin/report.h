// avistor-admin report: who of a population has seen, finished and
// acknowledged each item, or who has not seen one item.
#pragma once

#include "admin/command_line.h"

namespace admin {

// Returns the exit status: 0 when every file and record could be read, 1
// otherwise (or when the item of --missing is not found).
int RunReport(const AdminOptions& options);

}  // namespace admin
