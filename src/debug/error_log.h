// The program's one channel for errors and warnings: records appended to the
// shared error log, or shown on the screen with a key wait while the log's
// name is not yet known.
#pragma once

#include "settings/run_settings.h"

namespace debug {

// Appends one record to the error log named by `run`'s ErrorLogFileName, with
// its UserId; while that name is empty, shows it on standard error and waits
// for a key.
void LogError(const settings::RunSettings& run, const char* format, ...)
    __attribute__((format(printf, 2, 3)));

}  // namespace debug
