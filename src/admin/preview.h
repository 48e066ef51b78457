// avistor-admin preview: a user's next login as a transcript on standard output.
#pragma once

#include "admin/command_line.h"

namespace admin {

// Returns the exit status: 0 when the login was shown and nothing would have
// been logged, 1 otherwise.
int RunPreview(const AdminOptions& options);

}  // namespace admin
