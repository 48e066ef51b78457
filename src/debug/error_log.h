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

// One record of two parts: `format` with `value`, then `noteFormat` with
// `noteValue` (each format holds one %s), so that the line end between them is
// the program's own and not escaped with the values.
void LogErrorWithNote(const settings::RunSettings& run, const char* format, const char* value,
                      const char* noteFormat, const char* noteValue)
    __attribute__((format(printf, 2, 0))) __attribute__((format(printf, 4, 0)));

// A one-shot action run before the next record is written (to the log, the
// screen or a diversion), then forgotten: a load that goes on beside the run
// finishes through it, so that its own records come before any later one.
// False when another action is already waiting; the caller then does its work
// at once.
bool SetBeforeNextRecord(void (*action)(void* context), void* context);

// Forgets the waiting action if it is this one (its work was done otherwise).
void ClearBeforeNextRecord(void (*action)(void* context), void* context);

}  // namespace debug
