// The program's one channel for errors and warnings: records appended to the
// shared error log, or shown on the screen with a key wait while the log's
// name is not yet known.
#pragma once

namespace debug {

void LogError(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace debug
